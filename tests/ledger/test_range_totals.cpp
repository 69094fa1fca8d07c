// The totals per item over a date range (账户收支信息): the amounts per item on
// one account or over all accounts (transfers left out there), their format
// and total, the chart, and the record lists a double-click opens, which
// must agree with the totals.
#include "core/test_mdimain_fixture.h"
#include "ledger/FrmEnOut.h"
#include "ledger/FrmSUM.h"
#include "ledger/LedgerMenus.h"
#include "support/KeyTyping.h"
#include "test_record_list_fixture.h"

#include <QChartView>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QPushButton>

namespace pellory::test {
namespace {

// Two calendar years, from the first day of 2023 to the last of 2024, used as the whole range in
// most tests; the double-click test expects every list it opens to be preset to exactly these two
// dates.
const QDate kFirst(2023, 1, 1);
const QDate kLast(2024, 12, 31);

// Keeps each list a double-click opened in `opened`, so that TearDown can delete whatever is still
// alive.
class RangeTotalsTest : public RecordListTest {
protected:
    // A list that was already destroyed leaves a null QPointer, and deleting null does nothing, so
    // a list closed during the test is never deleted twice.
    void TearDown() override
    {
        // The record lists a double-click opened live on their own.
        for (const QPointer<FrmSUM>& list : opened)
            delete list.data();
        RecordListTest::TearDown();
    }

    // Form_Load fills the window on its defaults: the first account, incomes, and the current
    // month up to today, as OpensOnTheFirstAccountsIncomesOfThisMonth checks.
    std::unique_ptr<FrmEnOut> openTotals()
    {
        auto w = std::make_unique<FrmEnOut>();
        w->Form_Load();
        return w;
    }

    // account 0: all accounts.
    static void choose(FrmEnOut& w, qint32 account, const char* kind, QDate begin, QDate end)
    {
        {
            // Setting the dates fires a refresh, as the reversed-range test shows, so the signals
            // stay blocked while the account, kind and dates change; otherwise every setter would
            // run its own query on half-set choices.
            const QSignalBlocker b1(w.ChkACT), b2(w.CboActName), b3(w.CboClass), b4(w.DTB), b5(w.DTE);
            // Checked means one account; account 0 clears the box, and the totals then count every
            // account.
            w.ChkACT->setChecked(account != 0);
            if (account != 0)
                RecordListTest::pick(w.CboActName, w.LstActName, QString::number(account));
            // The kind is matched by its shown text, such as 支出 or 收入.
            w.CboClass->setCurrentIndex(w.CboClass->findText(QString::fromUtf8(kind)));
            w.DTB->setDate(begin);
            w.DTE->setDate(end);
        }
        // The braces end the blockers first, so this one refresh sees every choice at once.
        w.CmdOk_Click();
    }

    // Rows start at 1 because row 0 holds the headers; an item that is not listed, such as the
    // deleted 9012, gives -1.
    static int rowOf(const FrmEnOut& w, int code)
    {
        for (int r = 1; r < w.GrdData->Rows(); ++r)
            if (w.GrdData->TextMatrix(r, FrmEnOut::ColCode) == QString::number(code))
                return r;
        return -1;
    }

    // A missing row gives a marker text instead of stopping the test, so the EXPECT shows the
    // mismatch next to the item code.
    static QString amountOf(const FrmEnOut& w, int code)
    {
        const int r = rowOf(w, code);
        return r < 0 ? QStringLiteral("(not listed)") : w.GrdData->TextMatrix(r, FrmEnOut::ColAmount);
    }

    // The total is the last row, named 合计, and its amount keeps a leading space, as in " 53"; with
    // no data row, or a last row of another name, the marker text is returned.
    static QString totalOf(const FrmEnOut& w)
    {
        const int last = w.GrdData->Rows() - 1;
        if (last < 1 || w.GrdData->TextMatrix(last, FrmEnOut::ColName) != QStringLiteral("合计"))
            return QStringLiteral("(no total row)");
        return w.GrdData->TextMatrix(last, FrmEnOut::ColAmount);
    }

    // The header row and the total row open nothing and return null; only real lists are recorded
    // for TearDown.
    FrmSUM* drill(FrmEnOut& w, int row)
    {
        w.GrdData->setRow(row);
        FrmSUM* list = w.GrdData_DblClick();
        if (list)
            opened << list;
        return list;
    }

    QList<QPointer<FrmSUM>> opened;
};

TEST_F(RangeTotalsTest, TotalsPerItemOnOneAccountOrOverAllAccountsWithoutTransfers)
{
    // A missing amount is shown as "0", so items listed without records in the range are still
    // checked.
    struct Case {
        const char* what;
        qint32 account;   // 0: all accounts
        const char* kind;
        QDate begin, end;
        std::map<int, const char*> amounts;
        const char* total;
    };
    // Record 901 has no remark: the record list never shows it, the totals
    // count it (32 on 农行's 餐饮 on 2024-01-05).
    const Case cases[] = {
        {"one account, a month", kFarm, "支出", QDate(2024, 1, 1), QDate(2024, 1, 31),
         {{9001, "53"}, {9003, "0"}, {9013, "0"}}, " 53"},
        {"one account counts its transfer half", kBank, "支出", QDate(2024, 1, 1), QDate(2024, 1, 31),
         {{9001, "20.3"}, {9013, "100"}}, " 120.3"},
        {"all accounts leave transfers out", 0, "支出", QDate(2024, 1, 1), QDate(2024, 1, 31),
         {{9001, "73.3"}, {9013, "0"}}, " 73.3"},
        {"incomes of one account", kFarm, "收入", kFirst, kLast, {{8001, "1000"}, {8011, "100"}}, " 1100"},
        {"incomes of all accounts", 0, "收入", kFirst, kLast, {{8001, "2000.1"}, {8011, "0"}}, " 2000.1"},
        {"across the year boundary", 0, "支出", QDate(2023, 12, 31), QDate(2024, 1, 1), {{9001, "7"}}, " 7"},
        {"one day, both bounds inclusive", 0, "支出", QDate(2024, 1, 5), QDate(2024, 1, 5),
         {{9001, "49"}, {9003, "0"}}, " 49"},
        {"a range without records", 0, "收入", QDate(2025, 1, 1), QDate(2025, 2, 1), {{8001, "0"}}, " 0"},
    };
    // One window serves all cases; each choose recomputes its grid and total.
    const auto w = openTotals();
    // The all-accounts 支出 case gives 73.3, which is 农行's 53 plus the bank's 20.3, while the bank's
    // 100 in 9013, its transfer half, drops out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        choose(*w, c.account, c.kind, c.begin, c.end);
        for (const auto& [code, amount] : c.amounts)
            EXPECT_EQ(amountOf(*w, code), amount) << code;
        EXPECT_EQ(totalOf(*w), c.total);
    }
}

TEST_F(RangeTotalsTest, EveryLiveItemOfTheKindIsListedInCodeOrderForEveryAccountType)
{
    const auto w = openTotals();
    for (const qint32 account : {kCash, kFarm}) {
        SCOPED_TRACE(account);
        choose(*w, account, "支出", kFirst, kLast);
        QStringList codes;
        // The loop stops before the last row, so the total row is left out and only item codes are
        // collected.
        for (int r = 1; r < w->GrdData->Rows() - 1; ++r)
            codes << w->GrdData->TextMatrix(r, FrmEnOut::ColCode);
        // 9012 is deleted; the transfer items stay for cash and bank alike.
        EXPECT_EQ(codes, (QStringList{"9001", "9002", "9003", "9004", "9005", "9006", "9007", "9008", "9009", "9010",
                                      "9011", "9013", "9014", "9015"}));
        choose(*w, account, "收入", kFirst, kLast);
        EXPECT_GT(rowOf(*w, 8009), 0);
    }
    // The headers are read after the last choose; they stay the same whatever was chosen.
    const QStringList heads{"序号", "", "收支项目", "收支金额"};
    for (int c = 0; c < heads.size(); ++c)
        EXPECT_EQ(w->GrdData->TextMatrix(0, c), heads[c]);
    // Width 0 keeps the code column hidden, though rowOf still reads the codes from it.
    EXPECT_EQ(w->GrdData->ColWidth(FrmEnOut::ColCode), 0);
    EXPECT_EQ(w->GrdData->ColWidth(FrmEnOut::ColAmount), 2000);
}

TEST_F(RangeTotalsTest, OpensOnTheFirstAccountsIncomesOfThisMonth)
{
    add(8001, 77, kCash, QDate::currentDate());
    add(8001, 5, kBank, QDate::currentDate());
    const auto w = openTotals();
    EXPECT_EQ(w->windowTitle(), "账户收支信息");
    EXPECT_EQ(w->CboActName->currentText(), "现金");
    EXPECT_EQ(w->CboClass->currentText(), "收入");
    // Subtracting day minus one gives the first of the month: on the 17th the window goes back 16
    // days.
    EXPECT_EQ(w->DTB->date(), QDate::currentDate().addDays(1 - QDate::currentDate().day()));
    EXPECT_EQ(w->DTE->date(), QDate::currentDate());
    EXPECT_EQ(amountOf(*w, 8001), "77");
    // Clearing the check box counts every account.
    w->ChkACT->click();
    EXPECT_EQ(amountOf(*w, 8001), "82");
}

TEST_F(RangeTotalsTest, ThousandsOfCentsAddUpWithoutDrift)
{
    // Ten thousand amounts of 0.1 must show exactly 1000, and 10.1 plus 10.2 must show 20.3, a sum
    // that binary doubles do not hold exactly.
    seedSocks(10000, "0.1");
    add(9003, 10.1, kCash, QDate(2024, 5, 2));
    add(9003, 10.2, kCash, QDate(2024, 5, 3));
    const auto w = openTotals();
    choose(*w, kCash, "支出", kFirst, kLast);
    EXPECT_EQ(amountOf(*w, 9002), "1000");
    EXPECT_EQ(amountOf(*w, 9003), "20.3");
    EXPECT_EQ(totalOf(*w), " 1020.3");
    // Slices follow the item rows without the header, so row r is slice r - 1.
    const QPieSlice* slice = w->ChartSeries()->slices().at(rowOf(*w, 9003) - 1);
    EXPECT_EQ(slice->label(), "交通20.3元");
}

TEST_F(RangeTotalsTest, AReversedRangeEmptiesTheGridAndKeepsTheChart)
{
    const auto w = openTotals();
    // A widget that was never shown is not visible, so the chart check below needs the window on
    // screen.
    w->show();
    choose(*w, kFarm, "支出", kFirst, kLast);
    QPieSeries* before = w->ChartSeries();
    ASSERT_NE(before, nullptr);
    // A begin date after kLast reverses the range: the refresh leaves only the header row and
    // keeps the same series object.
    w->DTB->setDate(QDate(2025, 1, 1));
    EXPECT_EQ(w->GrdData->Rows(), 1);
    EXPECT_TRUE(w->MSChart->isVisible());
    EXPECT_EQ(w->ChartSeries(), before);
    EXPECT_EQ(drill(*w, 0), nullptr);
}

TEST_F(RangeTotalsTest, ChoosingASliceSelectsItsRow)
{
    const auto w = openTotals();
    choose(*w, kFarm, "支出", kFirst, kLast);
    QPieSeries* series = w->ChartSeries();
    // The slices match the grid rows minus the header and the total row, so slice 2 selects row 3.
    ASSERT_EQ(series->count(), w->GrdData->Rows() - 2);
    emit series->clicked(series->slices().at(2));
    EXPECT_EQ(w->GrdData->Row(), 3);
    EXPECT_TRUE(w->GrdData->IsRowSelected(3));
}

TEST_F(RangeTotalsTest, ADoubleClickOpensAListPresetToTheRowThatAgreesWithItsTotal)
{
    // Without this, the 32 of record 901 would count in 农行's 餐饮 total but never appear in its
    // list, and the two would differ.
    env->exec("update Tbl_InExData set RecStatus='D' where ID=901");   // no remark: the list cannot show it
    const auto w = openTotals();
    struct Mode {
        qint32 account;
        const char* kind;
    };
    for (const Mode& m : {Mode{kFarm, "支出"}, Mode{kBank, "收入"}, Mode{0, "支出"}, Mode{0, "收入"}}) {
        SCOPED_TRACE(std::to_string(m.account) + m.kind);
        choose(*w, m.account, m.kind, kFirst, kLast);
        for (int r = 1; r < w->GrdData->Rows() - 1; ++r) {
            const QString amount = w->GrdData->TextMatrix(r, FrmEnOut::ColAmount);
            // Rows of "0" are skipped.
            if (amount == u"0")
                continue;
            FrmSUM* list = drill(*w, r);
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(list->isVisible());
            EXPECT_FALSE(list->isModal());
            // The list is expected to have run its query just once, already with the preset
            // choices.
            EXPECT_EQ(list->QueryCount(), 1);
            EXPECT_EQ(list->ChkACT->isChecked(), m.account != 0);
            EXPECT_EQ(list->DTB->date(), kFirst);
            EXPECT_EQ(list->DTE->date(), kLast);
            const int item = list->CboClass->currentIndex();
            ASSERT_GE(item, 0);
            EXPECT_EQ(list->LstClass->item(item)->text(), w->GrdData->TextMatrix(r, FrmEnOut::ColCode));
            if (m.account != 0) {
                EXPECT_EQ(ledger::SelectedKey(*list->CboActName, *list->LstActName), QString::number(m.account));
            }
            // The list's total is compared as a number, since the two windows may format the same
            // figure differently.
            EXPECT_NEAR(total(*list).toDouble(), amount.toDouble(), 1e-9) << w->GrdData->TextMatrix(r, FrmEnOut::ColCode).toStdString();
        }
    }
    // Each double-click opens one more list; the total row opens none.
    const qsizetype lists = opened.size();
    // The total row opens no list, and the count of opened lists stays the same.
    EXPECT_EQ(drill(*w, w->GrdData->Rows() - 1), nullptr);
    EXPECT_EQ(opened.size(), lists);
}

TEST_F(RangeTotalsTest, EnterOnAnItemRowOpensItsList)
{
    const auto w = openTotals();
    choose(*w, kFarm, "支出", kFirst, kLast);
    w->GrdData->setRow(rowOf(*w, 9001));
    pressKey(w->GrdData, Qt::Key_Return);
    QList<FrmSUM*> lists;
    // Enter returns no pointer, so the new list is found among the visible top-level widgets and
    // then added to `opened` for TearDown.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* list = qobject_cast<FrmSUM*>(top); list && list->isVisible())
            lists << list;
    ASSERT_EQ(lists.size(), 1);
    opened << lists.front();
    EXPECT_EQ(listed(*lists.front()), (QStringList{"G", "H", "A", "F"}));
}

TEST_F(RangeTotalsTest, WithoutAccountsTheChartHidesAndTheGridStaysEmpty)
{
    // With every ADMIN account marked deleted, the window has nothing to chart or total.
    env->exec("update AccountInfo set RecStatus='D' where UserID='ADMIN'");
    const auto w = openTotals();
    w->show();
    EXPECT_FALSE(w->MSChart->isVisible());
    EXPECT_EQ(w->GrdData->Rows(), 1);
}

TEST_F(RangeTotalsTest, TheMenuShowsOneSharedWindowAndItsListsOpenBesideIt)
{
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    // A second call returns the same window rather than opening another one.
    FrmEnOut* a = ledger::ShowEnOut(&area);
    EXPECT_EQ(ledger::ShowEnOut(&area), a);
    choose(*a, kFarm, "支出", kFirst, kLast);
    a->GrdData->setRow(rowOf(*a, 9001));
    a->GrdData_DblClick();
    a->GrdData_DblClick();
    // Two double-clicks on the same row open two separate lists, which gives three sub-windows
    // with the totals window.
    EXPECT_EQ(area.subWindowList().size(), 3);
    // The lists live on when the totals close.
    a->CmdExit->click();
    // Closing defers the deletion; flushing it here lets the count drop to the two lists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(area.subWindowList().size(), 2);
    for (QMdiSubWindow* sub : area.subWindowList())
        sub->close();
    // The lists are flushed as well, so none outlives the local area.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ReportMenuTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The ledger menus are wired before the base SetUp runs, so the IsWired checks below find
        // them in place.
        ledger::WireMenus();
        MainWindowTest::SetUp();
    }
};

TEST_F(ReportMenuTest, TheReportItemsOpenTheirOneWindowEach)
{
    addUser(QStringLiteral("ALICE"), QStringLiteral("pw"), QStringLiteral("0002"));
    signIn(QStringLiteral("ALICE"), QStringLiteral("pw"));
    // Each item is triggered twice, and each still leaves one open window of its kind.
    for (const char* name : {"menuEnOUT", "menuSUM"}) {
        QAction* action = item(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(main->IsWired(action)) << name;
        action->trigger();
        action->trigger();
    }
    EXPECT_EQ(open<FrmEnOut>(), 1);
    EXPECT_EQ(open<FrmSUM>(), 1);
}

} // namespace
} // namespace pellory::test
