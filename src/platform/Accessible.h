#pragma once
// Names that assistive technology reads for the controls of a window.
#include <QString>

class QLabel;
class QWidget;

namespace pellory {

// A caption as it is spoken: without its mnemonic ("是(&Y)" reads "是",
// "&OK" reads "OK"; "&&" stays one "&").
QString SpokenCaption(QString caption);

// Ties a box to the label beside it: the label's mnemonic and a click on it
// lead to the box, and a screen reader reads the label's text as the box's
// name rather than the window's caption.
void LabelBox(QLabel* label, QWidget* box);

// Gives every box of window that a label names (through its buddy) the
// label's text as its name. Call it again after a label is retitled.
void NameLabelledBoxes(QWidget* window);

} // namespace pellory
