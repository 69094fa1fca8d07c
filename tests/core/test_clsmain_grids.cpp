// Combo and grid filling: entry layouts, selection rules, the grid's number
// format and alignment, row numbering, empty fills, appends and a fill that
// is started again while it runs.
#include "core/ClsMainGrids.h"
#include "core/Globals.h"
#include "platform/FlexGrid.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QGroupBox>
#include <QAbstractItemView>
#include <QRandomGenerator>
#include <QTimer>
#include <sqlite3.h>
#include <gtest/gtest.h>

using namespace pellory;

namespace {

// Every entry text in order, to compare a combo with an expected list.
QStringList itemsOf(const QComboBox& cbo)
{
    QStringList items;
    for (int i = 0; i < cbo.count(); ++i)
        items << cbo.itemText(i);
    return items;
}

// One grid row's texts across all columns, including column 0 with the row number.
QStringList rowOf(const FlexGrid& grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid.Cols(); ++c)
        cells << grid.TextMatrix(row, c);
    return cells;
}

// GridT has integer, real, numeric and text columns for the grid formats. CboT has padded texts
// and Nulls in different columns for the combo layouts.
class GridsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        env->exec(QStringLiteral(
            "create table GridT (ID integer, Amount real, Big numeric, Name varchar(20), Note text);"
            "create table CboT (n integer, c0 varchar(10), c1 varchar(10), c2 varchar(10));"
            "insert into CboT values (1, ' 01 ', ' 现金 ', ' x ');"
            "insert into CboT values (2, null, 'b', null);"
            "insert into CboT values (3, '03', null, 'z');"));
    }
    ClsMainGrids cls;
};

// ---------------------------------------------------------------- combos

TEST_F(GridsTest, IniCboLayouts)
{
    // Layout 1 shows the first field; 2 shows the first two joined by "|" and a tab; 3 shows three
    // fields joined by tabs. Each field is trimmed and a Null shows as empty. Layouts 0 and 4
    // leave the combo empty.
    struct Case {
        short layout;
        QStringList items;
    };
    const Case cases[] = {
        {1, {"01", "", "03"}},   // a Null shows as an empty entry, not an error
        {2, {"01|\t现金", "|\tb", "03|\t"}},
        {3, {"01\t现金\tx", "\tb\t", "03\t\tz"}},
        {0, {}},
        {4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        QComboBox cbo;
        // These leftover entries show that IniCbo clears the combo before it fills it and selects
        // nothing afterwards.
        cbo.addItems({QStringLiteral("left over"), QStringLiteral("from before")});
        cls.IniCbo(cbo, QStringLiteral("select c0, c1, c2 from CboT order by n"), c.layout);
        EXPECT_EQ(itemsOf(cbo), c.items);
        EXPECT_EQ(cbo.currentIndex(), -1);
    }
}

TEST_F(GridsTest, IniCboEmptyResultEmptiesTheCombo)
{
    QComboBox cbo;
    cbo.addItem(QStringLiteral("old"));
    cls.IniCbo(cbo, QStringLiteral("select c0 from CboT where 1=0"), 1);
    EXPECT_EQ(cbo.count(), 0);
    EXPECT_EQ(cbo.currentIndex(), -1);
}

TEST_F(GridsTest, IniCboShowsNumbersAsTheirText)
{
    QComboBox cbo;
    // A number in the first field shows as its plain text "1", not with the two decimals the grids
    // use.
    cls.IniCbo(cbo, QStringLiteral("select n, c1 from CboT order by n"), 2);
    EXPECT_EQ(itemsOf(cbo), (QStringList{"1|\t现金", "2|\tb", "3|\t"}));
}

TEST_F(GridsTest, IniCboLayoutNeedsItsFields)
{
    QComboBox cbo;
    cbo.addItem(QStringLiteral("kept"));
    // Layout 3 needs three fields. With one field, the DbError comes before the combo is cleared,
    // so the old entry stays.
    EXPECT_THROW(cls.IniCbo(cbo, QStringLiteral("select c0 from CboT"), 3), DbError);
    EXPECT_EQ(itemsOf(cbo), QStringList{"kept"});
}

TEST_F(GridsTest, IniCboWithIdCarriesIdsAndSelectsTheFirst)
{
    env->exec(QStringLiteral("create table Acc (ID, AName text);"
                             "insert into Acc values (' 7 ', ' 现金 ');"
                             "insert into Acc values (12.6, '工资卡');"
                             "insert into Acc values (null, '无号');"));
    QComboBox cbo;
    int changes = 0;
    QObject::connect(&cbo, &QComboBox::currentIndexChanged, [&] { ++changes; });
    // IniCboWithID shows the second field and keeps the first as item data: ' 7 ' is read as 7,
    // 12.6 is rounded to 13 and Null gives 0. The first entry ends up selected.
    cls.IniCboWithID(cbo, DbConnection.Execute(QStringLiteral("select ID, AName from Acc order by rowid")));
    EXPECT_EQ(itemsOf(cbo), (QStringList{"现金", "工资卡", "无号"}));
    EXPECT_EQ(cbo.itemData(0).toInt(), 7);
    EXPECT_EQ(cbo.itemData(1).toInt(), 13);
    EXPECT_EQ(cbo.itemData(2).toInt(), 0);
    EXPECT_EQ(cbo.currentIndex(), 0);
    // The window hears of the selection once, as of a click, not of each entry.
    EXPECT_EQ(changes, 1);

    // An empty set clears the combo and leaves nothing selected.
    cls.IniCboWithID(cbo, DbConnection.Execute(QStringLiteral("select ID, AName from Acc where 1=0")));
    EXPECT_EQ(cbo.count(), 0);
    EXPECT_EQ(cbo.currentIndex(), -1);
}

TEST_F(GridsTest, IniCboSendsNoChangeSignals)
{
    QComboBox cbo;
    cbo.addItem(QStringLiteral("old"));
    int changes = 0;
    // No change signal may reach a handler during IniCbo, and signals must not be left blocked
    // afterwards.
    QObject::connect(&cbo, &QComboBox::currentIndexChanged, [&] { ++changes; });
    cls.IniCbo(cbo, QStringLiteral("select c0 from CboT order by n"), 1);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(cbo.signalsBlocked());
}

TEST_F(GridsTest, SetCboPicksTheLastEqualEntry)
{
    struct Case {
        const char* name;
        Value value;
        int expected;
    };
    // setCbo trims the value and selects the last entry with exactly equal text, case included. A
    // value found nowhere keeps the earlier selection, index 3. A Null or empty value clears the
    // selection.
    const Case cases[] = {
        {"two equal entries: the later one", QStringLiteral("A"), 2},
        {"value is trimmed", QStringLiteral("  B "), 1},
        {"no equal entry keeps the selection", QStringLiteral("Z"), 3},
        {"comparison is exact", QStringLiteral("a"), 3},
        {"Null selects nothing", Value::null(), -1},
        {"empty text selects nothing", QString(), -1},
        {"empty value selects nothing", Value(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox cbo;
        cbo.addItems({"A", "B", "A", "C"});
        cbo.setCurrentIndex(3);
        cls.setCbo(cbo, c.value);
        EXPECT_EQ(cbo.currentIndex(), c.expected);
    }
}

TEST_F(GridsTest, SetCboItemDataPicksTheFirstMatchOrNothing)
{
    // SetCboItemData selects the first entry whose data equals the id, unlike setCbo, which takes
    // the last. An id found nowhere clears the selection. 0 does not match the entry that has no
    // data.
    const std::pair<qint32, int> cases[] = {{5, 0}, {9, 1}, {42, -1}, {0, -1}};
    for (const auto& [id, expected] : cases) {
        SCOPED_TRACE(id);
        QComboBox cbo;
        cbo.addItem(QStringLiteral("a"), 5);
        cbo.addItem(QStringLiteral("b"), 9);
        cbo.addItem(QStringLiteral("c"), 5);
        cbo.addItem(QStringLiteral("no id"));
        cbo.setCurrentIndex(2);
        cls.SetCboItemData(cbo, id);
        EXPECT_EQ(cbo.currentIndex(), expected);
    }
}

TEST_F(GridsTest, GetCboLeftTextGivesTheCode)
{
    QComboBox cbo;
    cbo.addItems({QStringLiteral("0101|\t现金"), QStringLiteral("无竖线"), QStringLiteral("|\t空码"),
                  QStringLiteral("20|\ta|b")});
    EXPECT_EQ(cls.GetCboLeftText(cbo), QStringLiteral("0101"));   // the first entry is selected on adding
    // The code is the text before the first "|". With no bar it is the whole text; with nothing
    // before the bar it is "". "20|\ta|b" gives "20", and with no selection the result is "".
    const std::pair<int, QString> cases[] = {{0, "0101"}, {1, "无竖线"}, {2, ""}, {3, "20"}, {-1, ""}};
    for (const auto& [index, code] : cases) {
        cbo.setCurrentIndex(index);
        EXPECT_EQ(cls.GetCboLeftText(cbo), code) << index;
    }
}

TEST_F(GridsTest, DropDownListSize)
{
    QWidget window;
    QComboBox cbo(&window);
    for (int i = 0; i < 40; ++i)
        cbo.addItem(QString::number(i));
    cbo.resize(80, cbo.sizeHint().height());
    // The window must be shown before showPopup opens and sizes the list.
    window.show();
    // Forty entries would overflow 150 pixels, so the height cap shows. The popup must reach 300
    // wide although the combo is only 80.
    cls.SetCboHeight(cbo, 150);
    cls.SetComboWidth(cbo, 300);
    cbo.showPopup();
    QWidget* list = cbo.view()->window();
    EXPECT_LE(list->height(), 150);
    EXPECT_GE(list->width(), 300);
    cbo.hidePopup();

    // A combo in a group box keeps its list height.
    QGroupBox frame(&window);
    QComboBox framed(&frame);
    // The height is compared with its value before the call, whatever that is.
    const int before = framed.view()->window()->maximumHeight();
    cls.SetCboHeight(framed, 150);
    EXPECT_EQ(framed.view()->window()->maximumHeight(), before);
}

// ---------------------------------------------------------------- grids

TEST_F(GridsTest, HeadsAndWidths)
{
    FlexGrid grid;
    // SetGridHead puts a "序号" column before the given headings, so five headings give six columns,
    // all centred.
    cls.SetGridHead(grid, {"", "文件名称", "是否完成", "", ""});
    // Widths apply from column 1 on, column 0 gets 500, and a width of 0 hides its column.
    // ColWidth keeps 5700 while the view shows 380 pixels, a factor of 15 (5700 / 15 = 380).
    cls.SetGridColWidth(grid, {0, 5700, 1000, 0, 0});
    EXPECT_EQ(grid.Cols(), 6);
    EXPECT_EQ(rowOf(grid, 0), (QStringList{"序号", "", "文件名称", "是否完成", "", ""}));
    for (int c = 0; c < grid.Cols(); ++c)
        EXPECT_EQ(grid.FixedAlignment(c), flex::AlignCenterCenter) << c;
    EXPECT_EQ(grid.ColAlignment(0), flex::AlignCenterCenter);
    EXPECT_EQ(grid.ColWidth(0), 500);
    EXPECT_EQ(grid.ColWidth(2), 5700);
    EXPECT_EQ(grid.columnWidth(2), 380);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_TRUE(grid.isColumnHidden(5));
    // Before any data, row 0 is current and nothing is highlighted.
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(grid.HighLight(), flex::HighlightNever);
}

TEST_F(GridsTest, CellFormatAndAlignment)
{
    constexpr int R = flex::AlignRightCenter;
    constexpr int L = flex::AlignLeftCenter;
    struct Case {
        const char* column;
        const char* stored;
        const char* shown;
        int alignment;
    };
    // Integer, real and numeric columns show two decimals, right-aligned, rounded half away from
    // zero on the decimal digits (1.005 to 1.01, -0.125 to -0.13). A result that rounds to zero
    // shows no sign. Text columns stay left-aligned and trimmed even when they hold digits, and
    // alignment follows the column's type even for "abc".
    const Case cases[] = {
        {"ID", "12", "12.00", R},                         // ids are numbers too
        {"ID", "123456789012", "123456789012.00", R},     // more than ten digits
        {"ID", "-7", "-7.00", R},
        {"ID", "null", "", R},
        {"Amount", "2.5", "2.50", R},
        {"Amount", "-3.456", "-3.46", R},
        {"Amount", "12345678901.5", "12345678901.50", R},
        {"Amount", "2.345", "2.35", R},                   // half rounds up, as typed
        {"Amount", "1.005", "1.01", R},
        {"Amount", "-0.125", "-0.13", R},                 // and away from zero
        {"Amount", "0.004", "0.00", R},
        {"Amount", "-0.001", "0.00", R},                  // no "-0.00"
        {"Amount", "1234567890123.456", "1234567890123.46", R},
        {"Amount", "100/7.1", "14.08", R},                // binary tails of older files
        {"Amount", "1000000.10 - 999999.99", "0.11", R},
        {"Amount", "0.07 * 100", "7.00", R},
        {"Amount", "null", "", R},
        {"Amount", "'abc'", "abc", R},                    // text that is no number stays text
        {"Big", "1e15", "1000000000000000.00", R},
        {"Big", "' 12.5 '", "12.50", R},
        {"Name", "'  ab  '", "ab", L},
        {"Name", "'0012'", "0012", L},                    // codes are text, not numbers
        {"Name", "null", "", L},
        {"Note", "'a'||char(9)||'b'", "a b", L},          // a tab would split the row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.stored);
        // Each case replaces the table's contents, so the grid gets exactly one data row.
        env->exec(QStringLiteral("delete from GridT; insert into GridT (%1) values (%2)")
                      .arg(QLatin1String(c.column), QLatin1String(c.stored)));
        FlexGrid grid;
        // Name is selected as well, so column 1's alignment comes from the tested column alone.
        cls.SetFillGridRec(grid, DbConnection.Execute(QStringLiteral("select %1, Name from GridT").arg(QLatin1String(c.column))));
        ASSERT_EQ(grid.Rows(), 2);
        EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("1"));
        EXPECT_EQ(grid.TextMatrix(1, 1), QString::fromUtf8(c.shown));
        EXPECT_EQ(grid.ColAlignment(1), c.alignment);
    }
}

TEST_F(GridsTest, FillReplacesRowsAndSelectsTheFirst)
{
    env->exec(QStringLiteral("insert into GridT (ID, Amount, Name) values (1, 10, 'a'), (2, 20.5, 'b'), (3, null, 'c')"));
    FlexGrid grid;
    cls.SetGridHead(grid, {"号", "金额", "名称"});
    // The nine rows from before must go: the fill leaves the heading plus the data rows.
    grid.setRows(9);
    Recordset rs = DbConnection.Execute(QStringLiteral("select ID, Amount, Name from GridT order by ID"));
    // Passed by reference, rs is read to its end by the fill. ID shows "1.00" because it is a
    // numeric column.
    cls.SetFillGridRec(grid, rs);
    EXPECT_TRUE(rs.EOF_());
    ASSERT_EQ(grid.Rows(), 4);
    EXPECT_EQ(rowOf(grid, 0), (QStringList{"序号", "号", "金额", "名称"}));
    EXPECT_EQ(rowOf(grid, 1), (QStringList{"1", "1.00", "10.00", "a"}));
    EXPECT_EQ(rowOf(grid, 2), (QStringList{"2", "2.00", "20.50", "b"}));
    EXPECT_EQ(rowOf(grid, 3), (QStringList{"3", "3.00", "", "c"}));
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_TRUE(grid.IsRowSelected(1));
    // The whole first data row is selected: one selected index per column, and column 1 is
    // current.
    EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), grid.Cols());
    EXPECT_EQ(grid.HighLight(), flex::HighlightAlways);

    // A fill reads from the recordset's current row on.
    rs.MoveFirst();
    // Skipping the first row shows that numbering starts from 1 again for the rows read.
    rs.MoveNext();
    cls.SetFillGridRec(grid, rs);
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(rowOf(grid, 1), (QStringList{"1", "2.00", "20.50", "b"}));
}

// A record set handed over is used up by the fill: the grid shows the
// same rows as from one the caller keeps, from its current row on, and the
// set holds nothing afterwards; appending likewise.
TEST_F(GridsTest, AHandedOverRecordSetFillsTheSameRowsAndIsUsedUp)
{
    env->exec(QStringLiteral("insert into GridT (ID, Amount, Name, Note) values "
                             "(1, 10, ' a ', 'x\ty'), (2, 20.5, 'b', null), (3, null, 'c', '')"));
    const QString sql = QStringLiteral("select ID, Amount, Name, Note from GridT order by ID");
    // Both fills are run on a kept set and on a moved set. For an append, the grid already has two
    // data rows, so the new block starts at row 3.
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append);
        FlexGrid kept;
        FlexGrid handed;
        for (FlexGrid* g : {&kept, &handed}) {
            cls.SetGridHead(*g, {"号", "金额", "名称", "说明"});
            g->setRows(append ? 3 : 1);
        }
        Recordset rs = DbConnection.Execute(sql);
        Recordset given = DbConnection.Execute(sql);
        // Both sets skip their first row, so row 1 with the tab in Note is never shown.
        rs.MoveNext();
        given.MoveNext();
        if (append) {
            cls.SetFillGridRecAppend(kept, rs);
            cls.SetFillGridRecAppend(handed, std::move(given));
        } else {
            cls.SetFillGridRec(kept, rs);
            cls.SetFillGridRec(handed, std::move(given));
        }
        // The kept set still counts its three rows. The moved-from set is expected to count none.
        EXPECT_EQ(rs.RecordCount(), 3);
        EXPECT_EQ(given.RecordCount(), 0);
        ASSERT_EQ(handed.Rows(), kept.Rows());
        for (int r = 0; r < kept.Rows(); ++r) {
            EXPECT_EQ(rowOf(handed, r), rowOf(kept, r)) << r;
        }
        const int first = append ? 3 : 1;
        EXPECT_EQ(rowOf(handed, first), (QStringList{"1", "2.00", "20.50", "b", ""}));
        EXPECT_EQ(rowOf(handed, first + 1), (QStringList{"2", "3.00", "", "c", ""}));
        // Alignments are compared only for a full fill, since an append keeps the grid's existing
        // alignments.
        if (!append) {
            for (int c = 1; c < handed.Cols(); ++c) {
                EXPECT_EQ(handed.ColAlignment(c), kept.ColAlignment(c)) << c;
            }
        }
    }
}

// A query filled straight from the engine shows what a fill from its
// record set shows: cells, alignments, current row; with computed fields,
// with no rows, and with more rows than the grid first makes room for.
TEST_F(GridsTest, AQueryFilledRowByRowShowsWhatItsRecordSetShows)
{
    env->exec(QStringLiteral("insert into GridT (ID, Amount, Big, Name, Note) values "
                             "(1, 10, 7, ' a ', 'x\ty'), (2, 20.5, null, 'b', null), (3, null, 2.345, 'c', '')"));
    // Adds 150 rows with IDs 4 to 153 and names n1 to n150, so the second query returns 153 rows.
    env->exec(QStringLiteral("insert into GridT (ID, Amount, Name) select 3 + n, n * 1.25, 'n' || n from "
                             "(with recursive k(n) as (select 1 union all select n + 1 from k where n < 150) "
                             "select n from k)"));
    // The cases cover five mixed columns, many rows, computed fields and an empty result.
    const QString cases[] = {
        QStringLiteral("select ID, Amount, Big, Name, Note from GridT where ID <= 3 order by ID"),
        QStringLiteral("select ID, Amount, Name from GridT order by ID"),
        QStringLiteral("select ID, Amount * 2, Name || '!' from GridT where ID <= 3 order by ID"),
        QStringLiteral("select ID, Name from GridT where 1 = 0"),
    };
    for (const QString& sql : cases) {
        SCOPED_TRACE(sql.toStdString());
        FlexGrid fromSet;
        FlexGrid fromQuery;
        for (FlexGrid* g : {&fromSet, &fromQuery}) {
            cls.SetGridHead(*g, {"a", "b"});
            g->setRows(5);
        }
        cls.SetFillGridRec(fromSet, DbConnection.Execute(sql));
        cls.SetFillGridQuery(fromQuery, sql);
        ASSERT_EQ(fromQuery.Rows(), fromSet.Rows());
        ASSERT_EQ(fromQuery.Cols(), fromSet.Cols());
        for (int r = 0; r < fromSet.Rows(); ++r)
            EXPECT_EQ(rowOf(fromQuery, r), rowOf(fromSet, r)) << r;
        for (int c = 0; c < fromSet.Cols(); ++c)
            EXPECT_EQ(fromQuery.ColAlignment(c), fromSet.ColAlignment(c)) << c;
        EXPECT_EQ(fromQuery.Row(), fromSet.Row());
        EXPECT_EQ(fromQuery.Col(), fromSet.Col());
        EXPECT_EQ(fromQuery.HighLight(), fromSet.HighLight());
        // The heading row counts in Rows() but is not a row of the model.
        EXPECT_EQ(fromQuery.model()->rowCount(), fromQuery.Rows() - 1);
    }
    FlexGrid grid;
    // A bad query throws DbError instead of filling nothing.
    EXPECT_THROW(cls.SetFillGridQuery(grid, QStringLiteral("select nothing from nowhere")), DbError);
}

TEST_F(GridsTest, AnyBytesOfATextFieldShowAsTheirDecodedTrimmedText)
{
    // A text field goes from the engine's bytes straight into the grid's row.
    // Whatever the bytes (a file written by anything: broken or overlong
    // sequences, encoded surrogates, a byte-order mark, NULs, tabs, blanks),
    // the cell shows what decoding them as a string shows, trimmed, a tab
    // inside as a blank.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kValues = 50000;
#else
    // AddressSanitizer slows each fill, so it runs far fewer values.
    constexpr int kValues = 1000000;
#endif
    // Values are written and filled in batches, so a million values take ten fills of 100000 rows.
    constexpr int kPerFill = 100000;
    static const std::vector<QByteArray> pieces = {
        "a", "Z", "7", " ", "\t", "\n", QByteArray("\0", 1), "\xEF\xBB\xBF", "\xE5\x8D\x88", "\xE9\xA5\xAD",
        "\xF0\x9F\x98\x80", "\xE3\x80\x80", "\xC2\xA0", "\x80", "\xBF", "\xC0\xAF", "\xC1", "\xE0\x80\xAF",
        "\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF", "\xFE", "\xE5\x8D",
        "\xF0\x9F\x98", "\xC3", "\xE2\x80\xA8", "\xE1\x9A\x80", "\xE3\x80\x81", "\xEF\xBF\xBD", "\xEF\xBF\xBF", "\xF0\x90\x80\x80"};
    // A fixed seed, so a failure repeats with the same bytes.
    QRandomGenerator rng(20261213);
    // Binding through the raw handle stores the bytes as they are. Going through QString would
    // turn invalid sequences into valid ones.
    sqlite3* h = db().handle();
    int done = 0;
    while (done < kValues) {
        const int n = std::min(kPerFill, kValues - done);
        std::vector<QByteArray> values(static_cast<std::size_t>(n));
        env->exec(QStringLiteral("delete from GridT"));
        // One transaction per batch, so the inserts are not committed one by one.
        Transaction tx(db());
        sqlite3_stmt* ins = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(h, "insert into GridT (ID, Note) values (?, ?)", -1, &ins, nullptr), SQLITE_OK);
        for (int i = 0; i < n; ++i) {
            QByteArray& v = values[static_cast<std::size_t>(i)];
            // Zero to six parts per value, so empty values occur too.
            const int parts = static_cast<int>(rng.bounded(7));
            for (int p = 0; p < parts; ++p)
                v += rng.bounded(8) == 0 ? QByteArray(1, static_cast<char>(rng.bounded(256)))
                                         : pieces[rng.bounded(static_cast<quint32>(pieces.size()))];
            sqlite3_bind_int(ins, 1, i);
            // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns.
            sqlite3_bind_text(ins, 2, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(ins), SQLITE_DONE);
            // Resetting lets the one prepared statement be reused for the next row.
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        tx.commit();
        FlexGrid grid;
        cls.SetFillGridQuery(grid, QStringLiteral("select Note from GridT order by ID"));
        ASSERT_EQ(grid.Rows(), n + 1);
        for (int i = 0; i < n; ++i) {
            // The expectation decodes the same bytes, trims them and then turns inner tabs into
            // blanks. Leading and trailing tabs are removed by the trim first.
            QString expected = QString::fromUtf8(values[static_cast<std::size_t>(i)]).trimmed();
            expected.replace(u'\t', u' ');
            // Printing the bytes in hex on failure lets the exact input be reproduced.
            ASSERT_EQ(grid.TextMatrix(i + 1, 1), expected) << "bytes " << values[static_cast<std::size_t>(i)].toHex().constData();
        }
        done += n;
    }
}

TEST_F(GridsTest, EmptyFillLeavesOnlyTheHeadingRow)
{
    env->exec(QStringLiteral("insert into GridT (ID, Name) values (1, 'a'), (2, 'b')"));
    FlexGrid grid;
    cls.SetGridHead(grid, {"号", "名称"});
    cls.SetFillGridRec(grid, DbConnection.Execute(QStringLiteral("select ID, Name from GridT")));
    ASSERT_EQ(grid.Rows(), 3);

    // After an empty fill, only the heading remains, the column count from before stays, and
    // nothing is current, selected or highlighted.
    cls.SetFillGridRec(grid, DbConnection.Execute(QStringLiteral("select ID, Name from GridT where 1=0")));
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.Cols(), 3);
    EXPECT_EQ(rowOf(grid, 0), (QStringList{"序号", "号", "名称"}));
    EXPECT_EQ(grid.Row(), 0);   // list buttons find no current data row
    EXPECT_TRUE(grid.selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(grid.HighLight(), flex::HighlightNever);
}

TEST_F(GridsTest, AppendNumbersTheAddedBlockFromOne)
{
    env->exec(QStringLiteral("insert into GridT (ID, Amount, Name) values (1, 1, 'a'), (2, 2, 'b'), (3, 3, 'c'), (4, 4, 'd')"));
    FlexGrid grid;
    // Name comes first and Amount second, so column 1 is left-aligned and column 2 right-aligned.
    cls.SetFillGridRec(grid, DbConnection.Execute(QStringLiteral("select Name, Amount from GridT order by ID")));
    ASSERT_EQ(grid.Rows(), 5);
    const QStringList fourth = rowOf(grid, 4);
    // The current row is moved away so the check below shows the append selecting row 1 again.
    grid.setRow(3);

    // The appended query has other types in the same columns: alignments stay.
    Recordset more = DbConnection.Execute(QStringLiteral("select Amount, Name from GridT where ID <= 3 order by ID"));
    cls.SetFillGridRecAppend(grid, more);
    EXPECT_TRUE(more.EOF_());
    ASSERT_EQ(grid.Rows(), 8);
    EXPECT_EQ(grid.Cols(), 3);
    EXPECT_EQ(rowOf(grid, 4), fourth);
    // The appended block is numbered from 1 and each value is formatted by its own type. Amount in
    // column 1 shows "1.00" although that column stays left-aligned.
    EXPECT_EQ(rowOf(grid, 5), (QStringList{"1", "1.00", "a"}));
    EXPECT_EQ(rowOf(grid, 6), (QStringList{"2", "2.00", "b"}));
    EXPECT_EQ(rowOf(grid, 7), (QStringList{"3", "3.00", "c"}));
    EXPECT_EQ(grid.ColAlignment(1), flex::AlignLeftCenter);
    EXPECT_EQ(grid.ColAlignment(2), flex::AlignRightCenter);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_TRUE(grid.IsRowSelected(1));

    // Nothing to append changes nothing but the selection.
    cls.SetFillGridRecAppend(grid, DbConnection.Execute(QStringLiteral("select Name from GridT where 1=0")));
    EXPECT_EQ(grid.Rows(), 8);
}

// A timer (or any message) that runs while a fill lets messages through and
// fills the same control again must not mix a second fill into the first.
TEST_F(GridsTest, FillStartedAgainWhileItRunsIsTurnedAway)
{
    env->exec(QStringLiteral("insert into GridT (ID, Name) values (1, 'a'), (2, 'b'), (3, 'c')"));
    FlexGrid grid;
    QComboBox cbo;
    bool fired = false;
    // A zero-delay timer fires only when the fill lets messages through. Its own fill of one row
    // is expected to be turned away.
    QTimer::singleShot(0, [&] {
        fired = true;
        cls.SetFillGridRec(grid, DbConnection.Execute(QStringLiteral("select Name from GridT where ID = 1")));
    });
    cls.SetFillGridRec(grid, DbConnection.Execute(QStringLiteral("select ID, Name from GridT order by ID")));
    // Without the timer firing, the test would prove nothing about a fill started again.
    ASSERT_TRUE(fired) << "messages did not run during the fill";
    ASSERT_EQ(grid.Rows(), 4);
    // The outer fill's three rows are intact, with nothing from the inner fill mixed in.
    EXPECT_EQ(rowOf(grid, 3), (QStringList{"3", "3.00", "c"}));

    fired = false;
    QTimer::singleShot(0, [&] {
        fired = true;
        // The same guard applies to IniCbo: this inner fill must not add "a" a second time or
        // replace the list.
        cls.IniCbo(cbo, QStringLiteral("select Name from GridT where ID = 1"), 1);
    });
    cls.IniCbo(cbo, QStringLiteral("select Name from GridT order by ID"), 1);
    ASSERT_TRUE(fired);
    EXPECT_EQ(itemsOf(cbo), (QStringList{"a", "b", "c"}));

    // Once the fill is over, the same control fills again.
    cls.SetFillGridRec(grid, DbConnection.Execute(QStringLiteral("select Name from GridT where ID = 1")));
    EXPECT_EQ(grid.Rows(), 2);
}

} // namespace
