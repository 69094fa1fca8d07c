#pragma once
// The look the user administration windows share: a white box, a refused
// box and flat buttons.
#include <QColor>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pellory::adminlook {

inline const QColor kWhite(255, 255, 255);

// A text box whose refused colour goes with its next change.
QLineEdit* NewBox(QWidget* parent, const char* name, int maxLength = 0);
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, bool flat = false);

// The box takes the focus with its whole text selected and the refused colour.
void Mark(QLineEdit* box);

} // namespace pellory::adminlook
