#pragma once
// The screen reader's view of a FlexGrid: the heading row and the data rows
// over the shown columns only (a column of width 0 is hidden from it too).
#include <QModelIndex>

namespace pellory {

class FlexGrid;

// Registers the grid's accessible interface (once per program).
void InstallFlexGridAccessibility();
// The child number of a data cell in that interface; -1 for a hidden column.
int FlexGridAccessibleChild(const FlexGrid* grid, const QModelIndex& index);

} // namespace pellory
