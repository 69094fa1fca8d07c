#pragma once
// What the loan and repayment windows share: named controls, labelled boxes
// that a screen reader can announce, ids and amounts read from a list cell,
// and the grow-in animation on a window's first activation.
#include <QString>

#include <functional>

class QGridLayout;
class QLabel;
class QWidget;

namespace pellory {
class FlexGrid;
class Recordset;
}

namespace pellory::debts {

// Adds a label and its box as the next row of grid; the label is the box's
// buddy and its text the box's accessible name. Returns the label.
QLabel* AddLabelled(QGridLayout* grid, QWidget* box, const QString& text, const char* labelName = nullptr);

// A loan or repayment id from its list cell ("12.00"); 0 for an empty cell.
qint32 IdOfCell(const QString& cell);

// Fills grid with the rows of rs without redrawing it row by row; it redraws
// once at the end, also when filling fails.
void FillQuietly(FlexGrid& grid, Recordset& rs);

// Runs remove, one delete of a list. A row gone meanwhile is told the user and
// counts as done (its balance was given back then); a refused statement is
// told the user and returns false.
bool RunDelete(const std::function<void()>& remove);

// Runs the grow-in animation of window once per opening: on its first
// activation, or right after it shows when the window system activates
// nothing. grown is the window's flag for this opening.
void GrowInOnShow(QWidget* window, bool& grown);
void GrowInOnActivation(QWidget* window, bool& grown);

} // namespace pellory::debts
