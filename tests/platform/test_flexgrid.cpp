// The list grid: its compact cell table must keep every cell's text through
// writes, whole-row writes, inserted and removed rows and resized grids; and
// its grid coordinates (heading row 0, row-number column 0) must map onto the
// view's header and model as the list windows expect.
#include "platform/FlexGrid.h"
#include "platform/FlexGridAccessible.h"
#include "platform/Twips.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace pellory;

namespace {

using Table = std::vector<std::vector<QString>>;

// Compares every cell, through the grid's own members and through what the
// view is given to show (header for row 0, model rows for the rest).
void expectGridHolds(const FlexGrid& grid, const Table& ref)
{
    ASSERT_EQ(grid.Rows(), static_cast<int>(ref.size()));
    ASSERT_EQ(grid.Cols(), static_cast<int>(ref[0].size()));
    const QAbstractItemModel* model = grid.model();
    ASSERT_EQ(model->rowCount(), grid.Rows() - 1);
    ASSERT_EQ(model->columnCount(), grid.Cols());
    for (int r = 0; r < grid.Rows(); ++r) {
        for (int c = 0; c < grid.Cols(); ++c) {
            ASSERT_EQ(grid.TextMatrix(r, c), ref[r][c]) << "cell " << r << "," << c;
            const QVariant shown = r == 0 ? model->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                                          : model->data(model->index(r - 1, c), Qt::DisplayRole);
            ASSERT_EQ(shown.toString(), ref[r][c]) << "shown cell " << r << "," << c;
        }
    }
}

void writeRow(Table& ref, int row, const QString& tabbed)
{
    const QStringList pieces = tabbed.split(u'\t');
    for (std::size_t c = 0; c < ref[row].size(); ++c)
        ref[row][c] = c < static_cast<std::size_t>(pieces.size()) ? pieces[static_cast<int>(c)] : QString();
}

TEST(FlexGridCells, RandomEditsKeepEveryCell)
{
    const QStringList pool{QString(), QStringLiteral("a"), QStringLiteral("长一点的文字"), QStringLiteral("12.50"),
                           QStringLiteral("  spaced  "), QStringLiteral("-3.46")};
    FlexGrid grid;
    Table ref(1, std::vector<QString>(1));
    QRandomGenerator rng(1234);
    auto text = [&] { return pool[static_cast<int>(rng.bounded(pool.size()))]; };
    auto tabbed = [&] {
        QStringList pieces;
        const int n = static_cast<int>(rng.bounded(grid.Cols() + 3));
        for (int i = 0; i < n; ++i)
            pieces << text();
        return pieces.join(u'\t');
    };
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int rows = grid.Rows();
        const int cols = grid.Cols();
        switch (rng.bounded(9)) {
        case 0: {
            const int n = 1 + static_cast<int>(rng.bounded(6));
            grid.setRows(n);
            ref.resize(n, std::vector<QString>(cols));
            break;
        }
        case 1: {
            const int n = 1 + static_cast<int>(rng.bounded(6));
            grid.setCols(n);
            for (auto& row : ref)
                row.resize(n);
            break;
        }
        case 2:
        case 3: {
            const int r = static_cast<int>(rng.bounded(rows));
            const int c = static_cast<int>(rng.bounded(cols));
            // A tab inside a single cell is just a character of that cell.
            const QString t = rng.bounded(4) == 0 ? QStringLiteral("x\ty") : text();
            grid.setTextMatrix(r, c, t);
            ref[r][c] = t;
            break;
        }
        case 4: {
            const int r = static_cast<int>(rng.bounded(rows));
            const QString t = tabbed();
            grid.SetRowText(r, t);
            writeRow(ref, r, t);
            break;
        }
        case 5: {
            const int at = rng.bounded(2) ? -1 : 1 + static_cast<int>(rng.bounded(rows));
            const QString t = tabbed();
            grid.AddItem(t, at);
            const int r = at < 0 ? rows : at;
            ref.insert(ref.begin() + r, std::vector<QString>(cols));
            writeRow(ref, r, t);
            break;
        }
        case 6:
            if (rows > 1) {
                const int r = 1 + static_cast<int>(rng.bounded(rows - 1));
                grid.RemoveItem(r);
                ref.erase(ref.begin() + r);
            }
            break;
        case 8: {
            // A row written cell by cell into the model's own storage; a
            // tab inside a cell stays in that cell.
            const int r = static_cast<int>(rng.bounded(rows));
            FlexGridModel::RowCells cells;
            const int n = static_cast<int>(rng.bounded(cols + 3));
            for (int c = 0; c < cols; ++c)
                ref[r][c] = QString();
            for (int i = 0; i < n; ++i) {
                const QString t = rng.bounded(5) == 0 ? QStringLiteral("p\tq") : text();
                cells.append(t);
                cells.endCell();
                if (i < cols)
                    ref[r][i] = t;
            }
            grid.gridModel()->setRowCells(r, cells, rng.bounded(2) == 0);
            break;
        }
        case 7:
            if (rng.bounded(4) == 0) {
                grid.Clear();
                for (auto& row : ref)
                    std::fill(row.begin(), row.end(), QString());
            }
            break;
        }
        expectGridHolds(grid, ref);
    }
}

TEST(FlexGridCells, RowWriteSplitsOnTabs)
{
    struct Case {
        const char* text;
        QStringList cells;
    };
    const Case cases[] = {
        {"1\ta\tb\tc", {"1", "a", "b", "c"}},
        {"1\ta", {"1", "a", "", ""}},
        {"1\ta\tb\tc\textra\tmore", {"1", "a", "b", "c"}},
        {"", {"", "", "", ""}},
        {"\t\t\t", {"", "", "", ""}},
        {"\t\tx", {"", "", "x", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FlexGrid grid;
        grid.setCols(4);
        grid.setRows(2);
        grid.SetRowText(1, QString::fromUtf8(c.text));
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(grid.TextMatrix(1, col), c.cells[col]) << col;
    }
}

TEST(FlexGridCells, AddItemAppendsOrInsertsBeforeARow)
{
    FlexGrid grid;
    grid.setCols(2);
    grid.AddItem(QStringLiteral("1\tfirst"));
    grid.AddItem(QStringLiteral("3\tthird"));
    grid.AddItem(QStringLiteral("2\tsecond"), 2);
    ASSERT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("first"));
    EXPECT_EQ(grid.TextMatrix(2, 1), QStringLiteral("second"));
    EXPECT_EQ(grid.TextMatrix(3, 1), QStringLiteral("third"));
    // The heading row is not a place for a data row.
    EXPECT_THROW(grid.AddItem(QStringLiteral("x"), 0), std::out_of_range);
    EXPECT_THROW(grid.AddItem(QStringLiteral("x"), 5), std::out_of_range);
}

TEST(FlexGridCells, CellsOutsideTheGridAreRefused)
{
    FlexGrid grid;
    grid.setRows(3);
    grid.setCols(2);
    EXPECT_THROW(grid.TextMatrix(3, 0), std::out_of_range);
    EXPECT_THROW(grid.setTextMatrix(0, 2, QStringLiteral("x")), std::out_of_range);
    EXPECT_THROW(grid.setRow(3), std::out_of_range);
    EXPECT_THROW(grid.setCol(-1), std::out_of_range);
    EXPECT_THROW(grid.SetRowText(5, u"x"), std::out_of_range);
}

TEST(FlexGridLayout, ColumnWidthsInTwips)
{
    FlexGrid grid;
    grid.setCols(4);
    grid.setColWidth(1, 1500);
    EXPECT_EQ(grid.columnWidth(1), 100);
    EXPECT_EQ(grid.ColWidth(1), 1500);
    grid.setColWidth(2, 500);
    EXPECT_EQ(grid.columnWidth(2), 33);   // 33.3 pixels
    EXPECT_EQ(grid.ColWidth(2), 500);
    // A zero width hides the column (the lists' hidden id columns).
    grid.setColWidth(3, 0);
    EXPECT_TRUE(grid.isColumnHidden(3));
    EXPECT_EQ(grid.ColWidth(3), 0);
    grid.setColWidth(3, 750);
    EXPECT_FALSE(grid.isColumnHidden(3));
    EXPECT_EQ(grid.columnWidth(3), 50);
    // A width never set reads back from the pixels shown.
    EXPECT_EQ(grid.ColWidth(0), grid.columnWidth(0) * 15);
}

// Whether every cell of the column shows its whole text: the column is at
// least as wide as the widest cell asks (text, margins and grid line).
bool showsWhole(const FlexGrid& grid, int col)
{
    for (int r = 0; r < grid.model()->rowCount(); ++r) {
        const QModelIndex index = grid.model()->index(r, col);
        QStyleOptionViewItem option;
        option.initFrom(&grid);
        option.font = grid.font();
        option.features |= QStyleOptionViewItem::HasDisplay;
        const int needed = grid.itemDelegateForIndex(index)->sizeHint(option, index).width() + 1;
        if (grid.columnWidth(col) < needed)
            return false;
    }
    return true;
}

TEST(FlexGridLayout, AFigureWidensItsColumnAndTheGivenWidthStaysTheLeast)
{
    FlexGrid grid;
    grid.setCols(5);
    const QList<int> twips{500, 1200, 1200, 0, 1200};
    for (int c = 0; c < 5; ++c)
        grid.setColWidth(c, twips[c]);
    grid.setColAlignment(1, flex::AlignRightCenter);   // money
    grid.setColAlignment(2, flex::AlignLeftCenter);    // names and remarks
    grid.setColAlignment(3, flex::AlignRightCenter);   // a hidden key
    // column 4 keeps the general alignment: figures in it show right-aligned
    const int given = grid.columnWidth(1);
    grid.AddItem(QStringLiteral("1\t12.50\t午饭\t7.00\t3.00"));
    EXPECT_EQ(grid.columnWidth(1), given);   // a short figure fits the given width

    // The total of a ledger of 100,000 records, and row numbers of a long list.
    struct Case {
        const char* row;
        int col;
    };
    const Case cases[] = {
        {"50000\t10304541.04\t一段很长很长很长很长很长很长很长的说明文字\t123456789012.00\t-10304541.04", 1},
        {"50000\t10304541.04\t一段很长很长很长很长很长很长很长的说明文字\t123456789012.00\t-10304541.04", 0},
        {"50000\t10304541.04\t一段很长很长很长很长很长很长很长的说明文字\t123456789012.00\t-10304541.04", 4},
    };
    grid.AddItem(QString::fromUtf8(cases[0].row));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        EXPECT_TRUE(showsWhole(grid, c.col));
        EXPECT_GT(grid.columnWidth(c.col), twips::toPixels(twips[c.col]));
        EXPECT_EQ(grid.ColWidth(c.col), twips[c.col]);   // the width as given is kept
    }
    EXPECT_EQ(grid.columnWidth(2), twips::toPixels(1200));   // text is not a figure: it may be cut
    EXPECT_TRUE(grid.isColumnHidden(3));                     // a hidden column stays hidden

    // Written cell by cell and then gone again: the column follows.
    grid.setTextMatrix(1, 1, QStringLiteral("99999999999.99"));
    EXPECT_TRUE(showsWhole(grid, 1));
    grid.setRows(2);
    grid.setTextMatrix(1, 1, QStringLiteral("1.00"));
    grid.RemoveItem(1);
    EXPECT_EQ(grid.columnWidth(1), given);
    // A column that stops being one of figures shows at its given width.
    grid.AddItem(QStringLiteral("1\t10304541.04"));
    ASSERT_GT(grid.columnWidth(1), given);
    grid.setColAlignment(1, flex::AlignLeftCenter);
    EXPECT_EQ(grid.columnWidth(1), given);
}

TEST(FlexGridLayout, AlignmentCodes)
{
    struct Case {
        int code;
        const char* text;
        Qt::Alignment expected;
    };
    const Case cases[] = {
        {flex::AlignLeftTop, "x", Qt::AlignLeft | Qt::AlignTop},
        {flex::AlignLeftCenter, "x", Qt::AlignLeft | Qt::AlignVCenter},
        {flex::AlignLeftBottom, "x", Qt::AlignLeft | Qt::AlignBottom},
        {flex::AlignCenterTop, "x", Qt::AlignHCenter | Qt::AlignTop},
        {flex::AlignCenterCenter, "x", Qt::AlignHCenter | Qt::AlignVCenter},
        {flex::AlignCenterBottom, "x", Qt::AlignHCenter | Qt::AlignBottom},
        {flex::AlignRightTop, "x", Qt::AlignRight | Qt::AlignTop},
        {flex::AlignRightCenter, "x", Qt::AlignRight | Qt::AlignVCenter},
        {flex::AlignRightBottom, "x", Qt::AlignRight | Qt::AlignBottom},
        {flex::AlignGeneral, "text", Qt::AlignLeft | Qt::AlignVCenter},
        {flex::AlignGeneral, "-12.50", Qt::AlignRight | Qt::AlignVCenter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        FlexGrid grid;
        grid.setCols(2);
        grid.setRows(2);
        grid.setTextMatrix(0, 1, QString::fromUtf8(c.text));
        grid.setTextMatrix(1, 1, QString::fromUtf8(c.text));
        grid.setColAlignment(1, c.code);
        grid.setFixedAlignment(1, c.code);
        const QAbstractItemModel* m = grid.model();
        EXPECT_EQ(m->data(m->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(), c.expected);
        EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(), c.expected);
    }
}

TEST(FlexGridLayout, CellAlignmentOnTheHeadingRowIsTheHeadingsAlignment)
{
    FlexGrid grid;
    grid.setCols(3);
    grid.setRows(3);
    grid.setColAlignment(1, flex::AlignLeftCenter);
    grid.setRow(0);
    grid.setCol(1);
    grid.setCellAlignment(flex::AlignCenterCenter);
    EXPECT_EQ(grid.FixedAlignment(1), flex::AlignCenterCenter);
    EXPECT_EQ(grid.ColAlignment(1), flex::AlignLeftCenter);
    // On a data row it is that one cell's.
    grid.setRow(2);
    grid.setCellAlignment(flex::AlignRightCenter);
    EXPECT_EQ(grid.CellAlignment(), flex::AlignRightCenter);
    grid.setRow(1);
    EXPECT_EQ(grid.CellAlignment(), flex::AlignLeftCenter);
    // The cell's own alignment moves with its row.
    grid.AddItem(QStringLiteral("new"), 1);
    grid.setRow(3);
    EXPECT_EQ(grid.CellAlignment(), flex::AlignRightCenter);
    grid.RemoveItem(1);
    grid.setRow(2);
    EXPECT_EQ(grid.CellAlignment(), flex::AlignRightCenter);
}

TEST(FlexGridCurrent, DataRowIsSelectedWhole)
{
    FlexGrid grid;
    grid.setCols(4);
    grid.setRows(5);
    grid.setCol(2);
    grid.setRow(3);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_TRUE(grid.IsRowSelected(3));
    EXPECT_FALSE(grid.IsRowSelected(2));
    EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), 4);
    // The heading row as current cell selects nothing.
    grid.setRow(0);
    EXPECT_TRUE(grid.selectionModel()->selectedIndexes().isEmpty());
    // The user moving the current cell moves Row and Col.
    grid.setCurrentIndex(grid.model()->index(1, 3));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 3);
    // Rows removed under the current row bring it back inside the grid.
    grid.setRows(2);
    EXPECT_EQ(grid.Row(), 1);
    grid.setRows(1);
    EXPECT_EQ(grid.Row(), 0);
    grid.setCols(2);
    EXPECT_EQ(grid.Col(), 1);
}

TEST(FlexGridCurrent, DoubleClickReportsTheGridRow)
{
    FlexGrid grid;
    grid.resize(400, 300);
    grid.setCols(3);
    grid.setRows(4);
    grid.show();
    std::vector<int> clicked;
    QObject::connect(&grid, &FlexGrid::DblClick, [&](int row) { clicked.push_back(row); });
    const QPoint at = grid.visualRect(grid.model()->index(1, 1)).center();
    QWidget* viewport = grid.viewport();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    EXPECT_EQ(clicked, std::vector<int>{2});
    EXPECT_EQ(grid.Row(), 2);
}

// A list whose key column (1) is hidden, as the record and account lists keep
// their ids, with three data rows; the key column is made current the way a
// fill does it.
void fillKeyedList(FlexGrid& grid)
{
    grid.setCols(4);
    grid.setRows(4);
    for (int r = 1; r < 4; ++r)
        grid.SetRowText(r, QStringLiteral("%1\t%2\tname%1\t%1.00").arg(r).arg(100 + r));
    grid.setColWidth(1, 0);
    grid.setCol(1);
    grid.setRow(1);
}

TEST(FlexGridCurrent, AHiddenKeyColumnNeverHoldsTheCursor)
{
    FlexGrid grid;
    fillKeyedList(grid);
    // Col still names the key, for the windows that read it...
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Text(), "101");
    // ...while the cursor stands where the user can see it, so Down moves it.
    EXPECT_EQ(grid.currentIndex().column(), 2);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&grid, &down);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_TRUE(grid.IsRowSelected(2));

    // Hiding the column the cursor stands in moves the cursor out of it.
    grid.setColWidth(2, 0);
    EXPECT_EQ(grid.currentIndex().column(), 3);
    EXPECT_EQ(grid.Row(), 2);
}

TEST(FlexGridCurrent, EnterIsTheDoubleClickOfTheCurrentRow)
{
    FlexGrid grid;
    fillKeyedList(grid);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // A list whose rows open nothing leaves Enter to the window's default button.
    QApplication::sendEvent(&grid, &enter);
    EXPECT_FALSE(enter.isAccepted());

    std::vector<int> opened;
    QObject::connect(&grid, &FlexGrid::DblClick, [&](int row) { opened.push_back(row); });
    grid.setRow(3);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::sendEvent(&grid, &again);
    QKeyEvent onceMore(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&grid, &onceMore);
    EXPECT_EQ(opened, (std::vector<int>{3, 3}));
    // On the heading row there is no row to open.
    grid.setRow(0);
    QKeyEvent onHeading(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&grid, &onHeading);
    EXPECT_EQ(opened.size(), 2u);
}

TEST(FlexGridCurrent, HiddenHighlightLooksLikeNoSelection)
{
    FlexGrid grid;
    grid.setHighLight(flex::HighlightNever);
    EXPECT_EQ(grid.palette().color(QPalette::Active, QPalette::Highlight),
              grid.palette().color(QPalette::Active, QPalette::Base));
    grid.setHighLight(flex::HighlightAlways);
    EXPECT_NE(grid.palette().color(QPalette::Inactive, QPalette::Highlight),
              grid.palette().color(QPalette::Inactive, QPalette::Base));
    EXPECT_EQ(grid.palette().color(QPalette::Inactive, QPalette::Highlight),
              grid.palette().color(QPalette::Active, QPalette::Highlight));
}

} // namespace

// Cells of a marked row merge along equal text; the spans follow the text.
TEST(FlexGridMerge, RunsOfEqualTextInAMarkedRowShowAsOneCell)
{
    struct Case {
        const char* name;
        int mode;
        bool marked;
        QString row;               // tabbed, column 0 first
        std::vector<int> spans;    // CellSpan of columns 0..4
    };
    const Case cases[] = {
        {"whole row", flex::MergeRestrictRows, true, "\ttotal\ttotal\ttotal\ttotal", {1, 4, 0, 0, 0}},
        {"a run in the middle", flex::MergeRestrictRows, true, "\ta\tb\tb\tc", {1, 1, 2, 0, 1}},
        {"two runs", flex::MergeFree, true, "\tx\tx\ty\ty", {1, 2, 0, 2, 0}},
        // The row number never joins the data cells, even when equal.
        {"row number apart", flex::MergeRestrictAll, true, "n\tn\tn\tm\tk", {1, 2, 0, 1, 1}},
        {"row not marked", flex::MergeRestrictRows, false, "\tt\tt\tt\tt", {1, 1, 1, 1, 1}},
        {"mode merges nothing", flex::MergeNever, true, "\tt\tt\tt\tt", {1, 1, 1, 1, 1}},
        {"columns only", flex::MergeRestrictColumns, true, "\tt\tt\tt\tt", {1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlexGrid grid;
        grid.setCols(5);
        grid.setRows(3);
        grid.SetRowText(0, u"h\th\th\th\th");
        grid.SetRowText(1, u"1\tsame\tsame\tsame\tsame");
        grid.setMergeCells(c.mode);
        grid.setMergeRow(2, c.marked);
        grid.SetRowText(2, c.row);
        for (int col = 0; col < 5; ++col) {
            EXPECT_EQ(grid.CellSpan(2, col), c.spans[col]) << "column " << col;
            // What the view draws agrees.
            if (c.spans[col] >= 1) {
                EXPECT_EQ(grid.columnSpan(1, col), c.spans[col]) << "view column " << col;
            }
            // The unmarked row and the heading row stay cell by cell.
            EXPECT_EQ(grid.CellSpan(1, col), 1);
            EXPECT_EQ(grid.CellSpan(0, col), 1);
        }
        // The text of every cell stays its own.
        EXPECT_EQ(grid.TextMatrix(2, 4), c.row.split(u'\t')[4]);
    }
}

TEST(FlexGridMerge, SpansFollowEditsRowsAndMarks)
{
    FlexGrid grid;
    grid.setCols(4);
    grid.setRows(2);
    grid.setMergeCells(flex::MergeRestrictRows);
    grid.setMergeRow(1, true);
    EXPECT_TRUE(grid.MergeRow(1));
    EXPECT_FALSE(grid.MergeRow(0));
    for (int c = 1; c < 4; ++c)
        grid.setTextMatrix(1, c, QStringLiteral("合计： 5.00A"));
    EXPECT_EQ(grid.CellSpan(1, 1), 3);

    // A cell that changes splits the run at once.
    grid.setTextMatrix(1, 2, QStringLiteral("other"));
    EXPECT_EQ(grid.CellSpan(1, 1), 1);
    EXPECT_EQ(grid.CellSpan(1, 3), 1);
    grid.setTextMatrix(1, 2, QStringLiteral("合计： 5.00A"));
    EXPECT_EQ(grid.CellSpan(1, 1), 3);

    // Rows added below leave the marked row merged and are not merged.
    grid.AddItem(QStringLiteral("\tz\tz\tz"));
    EXPECT_EQ(grid.CellSpan(1, 1), 3);
    EXPECT_EQ(grid.CellSpan(2, 1), 1);
    EXPECT_EQ(grid.columnSpan(1, 1), 1);

    // Unmarking gives the cells back.
    grid.setMergeRow(1, false);
    EXPECT_EQ(grid.CellSpan(1, 1), 1);
    EXPECT_EQ(grid.columnSpan(0, 1), 1);

    // A mark goes with its row when the grid shrinks below it.
    grid.setMergeRow(2, true);
    EXPECT_EQ(grid.CellSpan(2, 1), 3);
    grid.setRows(2);
    EXPECT_FALSE(grid.MergeRow(2));
    grid.setRows(3);
    grid.SetRowText(2, u"\tz\tz\tz");
    EXPECT_EQ(grid.CellSpan(2, 1), 1);

    EXPECT_THROW(grid.setMergeRow(3, true), std::out_of_range);
    EXPECT_THROW((void)grid.CellSpan(1, 4), std::out_of_range);
}

// A screen reader sees what the eye sees: columns of width 0 (an update
// list's download address, local path and registration flag) are left out
// of the table, its cells and its headings.
TEST(FlexGridAccessibility, HiddenColumnsAreHiddenFromScreenReaders)
{
    FlexGrid grid;
    grid.setCols(5);
    grid.setRows(1);
    const QStringList heads{QString(), QStringLiteral("文件名称"), QStringLiteral("是否完成"), QString(), QString()};
    for (int c = 0; c < 5; ++c)
        grid.setTextMatrix(0, c, heads[c]);
    const int widths[] = {0, 5700, 1000, 0, 0};
    for (int c = 0; c < 5; ++c)
        grid.setColWidth(c, widths[c]);
    grid.AddItem(QStringLiteral("1\tMoney.DLL\t否\thttp://127.0.0.1/Money.DLL\tSYS_PATH\\Money.DLL\tN"));
    grid.AddItem(QStringLiteral("2\tBrisolt\t是\thttp://127.0.0.1/Brisolt\tAPP_PATH\\Brisolt\tY"));
    grid.show();
    QApplication::processEvents();

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(a, nullptr);
    QAccessibleTableInterface* table = a->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->columnDescription(0), QStringLiteral("文件名称"));
    EXPECT_EQ(table->columnDescription(1), QStringLiteral("是否完成"));
    EXPECT_EQ(table->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("Brisolt"));
    EXPECT_EQ(table->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("否"));
    EXPECT_EQ(table->cellAt(0, 2), nullptr);

    // The heading row and the two data rows, two shown columns each.
    ASSERT_EQ(a->childCount(), 6);
    QStringList spoken;
    for (int i = 0; i < a->childCount(); ++i) {
        QAccessibleInterface* child = a->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(a->indexOfChild(child), i);
        EXPECT_EQ(child->role(), i < 2 ? QAccessible::ColumnHeader : QAccessible::Cell);
        spoken << child->text(QAccessible::Name);
    }
    EXPECT_EQ(spoken, (QStringList{"文件名称", "是否完成", "Money.DLL", "否", "Brisolt", "是"}));
    QAccessibleTableCellInterface* cell = table->cellAt(1, 1)->tableCellInterface();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->columnIndex(), 1);
    EXPECT_EQ(cell->rowIndex(), 1);
    ASSERT_EQ(cell->columnHeaderCells().size(), 1);
    EXPECT_EQ(cell->columnHeaderCells()[0]->text(QAccessible::Name), QStringLiteral("是否完成"));

    // The number the grid's focus and selection events carry names the cell
    // the reader lists; a hidden cell has none.
    EXPECT_EQ(a->child(FlexGridAccessibleChild(&grid, grid.gridModel()->index(1, 1)))->text(QAccessible::Name),
              QStringLiteral("Brisolt"));
    EXPECT_EQ(a->child(FlexGridAccessibleChild(&grid, grid.gridModel()->index(0, 2)))->text(QAccessible::Name),
              QStringLiteral("否"));
    EXPECT_EQ(FlexGridAccessibleChild(&grid, grid.gridModel()->index(1, 3)), -1);

    // A column that is shown again is read again.
    grid.setColWidth(3, 1500);
    EXPECT_EQ(table->columnCount(), 3);
    EXPECT_EQ(table->cellAt(0, 2)->text(QAccessible::Name), QStringLiteral("http://127.0.0.1/Money.DLL"));
}

TEST(FlexGridAccessibility, TheCursorIsReportedByTheShownCellsNumber)
{
    FlexGrid grid;
    grid.setCols(4);
    grid.setRows(1);
    const int widths[] = {0, 1500, 0, 1000};
    for (int c = 0; c < 4; ++c)
        grid.setColWidth(c, widths[c]);
    grid.AddItem(QStringLiteral("1\tMoney.DLL\thttp://127.0.0.1/Money.DLL\t否"));
    grid.AddItem(QStringLiteral("2\tBrisolt\thttp://127.0.0.1/Brisolt\t是"));
    grid.show();
    QApplication::processEvents();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(a, nullptr);
    // Moving the cursor tells the reader of a cell it can find by the
    // number the event carries.
    static std::vector<std::pair<QAccessible::Event, int>> events;
    events.clear();
    QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
        events.emplace_back(e->type(), e->child());
    });
    QAccessible::setActive(true);
    if (!QAccessible::isActive()) {
        QAccessible::installUpdateHandler(previous);
        GTEST_SKIP() << "this platform plugin has no accessibility bridge to switch on";
    }
    grid.setFocus();
    grid.setRow(2);
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(previous);
    int focusChild = -1;
    for (const auto& [type, child] : events)
        if (type == QAccessible::Focus)
            focusChild = child;
    ASSERT_GE(focusChild, 0);
    EXPECT_EQ(a->child(focusChild)->text(QAccessible::Name), QStringLiteral("Brisolt"));
    for (const auto& [type, child] : events) {
        if (type == QAccessible::SelectionAdd) {
            ASSERT_NE(a->child(child), nullptr);
            EXPECT_NE(a->child(child)->text(QAccessible::Name), QStringLiteral("http://127.0.0.1/Brisolt"));
        }
    }

}
