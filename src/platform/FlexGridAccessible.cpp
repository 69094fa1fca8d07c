// What a screen reader sees of a FlexGrid: the heading row and the data rows,
// in the columns the user sees. A column of width 0 holds what the list keeps
// for itself (a record's key, a download address); it is hidden from the
// screen reader as it is from the eye.
#include "platform/FlexGridAccessible.h"

#include "platform/FlexGrid.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QWindow>

namespace pellory {

namespace {

// Declared ahead so that CellAccessible::columnHeaderCells, defined after GridAccessible, can
// reach the grid's cell cache.
class GridAccessible;

// One cell; the heading row is model row -1.
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // The grid is held through a QPointer, so each member checks it first; once the grid is gone a
    // cell gives empty text, an empty rect and an empty state.
    CellAccessible(FlexGrid* grid, int modelRow, int modelCol) : grid_(grid), row_(modelRow), col_(modelCol) {}

    bool isValid() const override
    {
        // Only upper bounds are tested, so the heading (row -1) stays valid while the grid lives;
        // a data cell turns invalid once rows are removed past it.
        return grid_ && row_ < grid_->gridModel()->rowCount() && col_ < grid_->gridModel()->columnCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!grid_ || (t != QAccessible::Name && t != QAccessible::Value))
            return QString();
        // Both Name and Value give the same text: the model's header title for a heading, the
        // display text for a data cell.
        if (header())
            return grid_->gridModel()->headerData(col_, Qt::Horizontal, Qt::DisplayRole).toString();
        return index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!grid_)
            return {};
        if (header()) {
            QHeaderView* h = grid_->horizontalHeader();
            // The section's place is built in header-viewport coordinates from its position and
            // size, then moved to screen coordinates, as accessible rects are global.
            const QRect r(h->sectionViewportPosition(col_), 0, h->sectionSize(col_), h->height());
            return QRect(h->viewport()->mapToGlobal(r.topLeft()), r.size());
        }
        const QRect r = grid_->visualRect(index());
        return QRect(grid_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override { return header() ? QAccessible::ColumnHeader : QAccessible::Cell; }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!grid_)
            return st;
        // The viewport's area on screen; a data cell whose rect misses it is scrolled out of view
        // and is marked invisible.
        const QRect global(grid_->viewport()->mapToGlobal(QPoint(0, 0)), grid_->viewport()->size());
        if (!header()) {
            st.selectable = true;
            st.focusable = true;
            st.selected = isSelected();
            // Focused only when the grid itself has focus and its current index is this very cell.
            st.focused = grid_->hasFocus() && grid_->currentIndex() == index();
            if (!global.intersects(rect()))
                st.invisible = true;
        }
        // Headings and data cells alike are read-only; headings are never selectable or focusable.
        st.readOnly = true;
        return st;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override
    {
        return grid_ && !header() && grid_->selectionModel()->isSelected(index());
    }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    // The model row, so the heading reports -1 and data rows count from 0, as
    // GridAccessible::rowCount does.
    int rowIndex() const override { return row_; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    bool header() const { return row_ < 0; }
    // For the heading (row -1) this is an invalid index, which is why header() is tested before it
    // is used.
    QModelIndex index() const { return grid_->gridModel()->index(row_, col_); }

    QPointer<FlexGrid> grid_;
    int row_;
    int col_;
};

// The model columns the user sees, in their order on the screen.
QList<int> shownColumns(const FlexGrid* grid)
{
    QList<int> cols;
    const QHeaderView* h = grid->horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!grid->isColumnHidden(logical))
            cols << logical;
    }
    return cols;
}

class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(FlexGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // Frees every cell interface this table made, so none outlives it in the registry.
    ~GridAccessible() override { forget(); }

    FlexGrid* grid() const { return static_cast<FlexGrid*>(widget()); }

    // The interface of a cell (model row -1: the heading), made once.
    QAccessibleInterface* cell(int modelRow, int modelCol) const
    {
        // The row is shifted by one so that the heading's -1 fits an unsigned half: row 2, column
        // 5 gives (3 << 32) | 5.
        const quint64 key = (quint64(quint32(modelRow + 1)) << 32) | quint32(modelCol);
        // A stored id is reused only while the registry still holds its interface; otherwise a new
        // cell is made and its id replaces the old one.
        if (const auto it = cells_.constFind(key); it != cells_.constEnd())
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(*it))
                return known;
        auto* made = new CellAccessible(grid(), modelRow, modelCol);
        // The registry id is cached rather than the pointer, so a cell deleted elsewhere is
        // noticed on the next lookup.
        cells_.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    int childCount() const override
    {
        // The heading row plus each data row, times the shown columns: 10 rows over 4 shown
        // columns give 44 children.
        return (grid()->gridModel()->rowCount() + 1) * int(shownColumns(grid()).size());
    }
    QAccessibleInterface* child(int index) const override
    {
        const QList<int> cols = shownColumns(grid());
        if (index < 0 || cols.isEmpty() || index >= childCount())
            return nullptr;
        // Children run row by row, heading first: with 4 shown columns, child 6 is 6/4-1 = data
        // row 0 at shown position 2, model column cols[2].
        return cell(index / int(cols.size()) - 1, cols[index % cols.size()]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        // tableCellInterface is not const, hence the cast; a child that is no table cell has no
        // number here.
        const auto* c = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        if (!c)
            return -1;
        const QList<int> cols = shownColumns(grid());
        const int col = c->columnIndex();
        // columnIndex is the position among shown columns (-1 for a hidden one), so this mirrors
        // child(): (row + 1) * shown + position.
        return col < 0 ? -1 : (c->rowIndex() + 1) * int(cols.size()) + col;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Only the viewport is searched, so a point over the heading finds no cell.
        const QPoint inView = grid()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex at = grid()->indexAt(inView);
        // A hidden column is kept out of reach here as it is kept out of child().
        if (at.isValid() && !grid()->isColumnHidden(at.column()))
            return cell(at.row(), at.column());
        return nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The table, over the shown columns; rows are the data rows.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Table coordinates differ from child numbers: rows are data rows only (no heading) and
    // columns are positions among the shown columns.
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        const QList<int> cols = shownColumns(grid());
        if (row < 0 || row >= rowCount() || column < 0 || column >= cols.size())
            return nullptr;
        return cell(row, cols[column]);
    }
    int columnCount() const override { return int(shownColumns(grid()).size()); }
    int rowCount() const override { return grid()->gridModel()->rowCount(); }
    QString columnDescription(int column) const override
    {
        const QList<int> cols = shownColumns(grid());
        return column >= 0 && column < cols.size()
            ? grid()->gridModel()->headerData(cols[column], Qt::Horizontal, Qt::DisplayRole).toString()
            : QString();
    }
    QString rowDescription(int) const override { return QString(); }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    // Each selected index in a shown column yields its own cell interface; hidden columns are left
    // out.
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> all;
        for (const QModelIndex& i : grid()->selectionModel()->selectedIndexes())
            if (!grid()->isColumnHidden(i.column()))
                all << cell(i.row(), i.column());
        return all;
    }
    int selectedColumnCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        // QItemSelectionModel::selectedRows lists only rows whose every column is selected.
        for (const QModelIndex& i : grid()->selectionModel()->selectedRows())
            rows << i.row();
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return grid()->selectionModel()->isRowSelected(row, QModelIndex()); }
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return false;
        // The grid is given row + 1, one more than the data row asked for; true is returned once
        // the row is in range.
        grid()->setRow(row + 1);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Any model change drops every cached cell, so no cell keeps coordinates from before the
    // change; the next lookup makes fresh ones.
    void modelChange(QAccessibleTableModelChangeEvent*) override { forget(); }

private:
    void forget()
    {
        // Ids whose interface is already gone are skipped; each other one is deleted through the
        // registry.
        for (const QAccessible::Id id : std::as_const(cells_))
            if (QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    // Mutable because cell() is const yet fills the cache.
    mutable QHash<quint64, QAccessible::Id> cells_;
};

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const
{
    if (!grid_ || header())
        return {};
    // The grid's interface is the one gridFactory made, so the heading cell comes from the same
    // cache child() uses.
    auto* table = static_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(grid_.data()));
    return {table->cell(-1, col_)};
}

int CellAccessible::columnIndex() const
{
    // The position among the shown columns, -1 when this column is hidden or the grid is gone.
    return grid_ ? int(shownColumns(grid_).indexOf(col_)) : -1;
}

QAccessibleInterface* gridFactory(const QString&, QObject* object)
{
    // Objects that are not a FlexGrid get nullptr, leaving them to other factories.
    if (auto* grid = qobject_cast<FlexGrid*>(object))
        return new GridAccessible(grid);
    return nullptr;
}

} // namespace

void InstallFlexGridAccessibility()
{
    // A function-local static runs its initializer once, so the factory is installed once however
    // often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(gridFactory);
        return true;
    }();
    (void)installed;
}

int FlexGridAccessibleChild(const FlexGrid* grid, const QModelIndex& index)
{
    if (!index.isValid() || grid->isColumnHidden(index.column()))
        return -1;
    const QList<int> cols = shownColumns(grid);
    // The same numbering as child(): with shown columns [0, 2, 3], model row 0 column 2 is (0+1)*3
    // + 1 = 4.
    return (index.row() + 1) * int(cols.size()) + int(cols.indexOf(index.column()));
}

} // namespace pellory
