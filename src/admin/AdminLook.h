#pragma once
// The look the user administration windows share: box colours, a refused
// box, labelled boxes and flat buttons.
#include <QColor>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pellory::adminlook {

// A box that cannot be typed into (and the group window's idle look).
inline const QColor kLocked(192, 192, 255);
// A box a check refused, until its next change.
inline const QColor kRefused(255, 192, 255);
inline const QColor kWhite(255, 255, 255);

void SetBoxColour(QWidget* box, const QColor& colour);
// The system window colour back.
void SetSystemColour(QWidget* box);
QColor BoxColour(const QWidget* box);

// A text box whose refused colour goes with its next change.
QLineEdit* NewBox(QWidget* parent, const char* name, int maxLength = 0);
// A label that names box for the keyboard and for screen readers.
QLabel* NewBuddyLabel(QWidget* parent, const char* name, const QString& text, QWidget* box);
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, bool flat = false);

// The box takes the focus with its whole text selected and the refused colour.
void Mark(QLineEdit* box);

} // namespace pellory::adminlook
