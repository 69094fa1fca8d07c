// The month totals windows (账户收入信息 / 账户支出信息): which items an account
// lists, the totals and their format, the chart, and that the totals agree
// with the record lists the double-click opens.
#include "ledger/FrmInOutTotals.h"
#include "ledger/LedgerMenus.h"
#include "test_detail_fixture.h"

#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegend>

namespace pellory::test {
namespace {

// Drives the entry and expense totals windows over the ledger fixture's accounts and test month.
class TotalsTest : public LedgerWindowTest {
protected:
    // Marks one record deleted and another hidden with its account, and adds
    // a record of another user: none of them counts in any total.
    void uncount(qint32 deleted, qint32 hidden)
    {
        // Record 900 belongs to BOB on account 4 in the test month; its 16 must appear in no
        // total.
        env->exec(QStringLiteral("update Tbl_InExData set RecStatus='D' where ID=%1").arg(deleted));
        env->exec(QStringLiteral("update Tbl_InExData set RecStatus='E' where ID=%1").arg(hidden));
        env->exec("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,RecStatus,UserID) "
                  "values (900,'9001',16,4,'2024-01-09','','BOB')");
    }

    // A window of that kind on the account named and the test month.
    std::unique_ptr<FrmInOutTotals> open(RecordKind kind, const QString& account = QStringLiteral("农行"))
    {
        // Loads the window, then picks the account and then the test day, so the grid ends on that
        // account and month.
        auto w = std::make_unique<FrmInOutTotals>(kind);
        w->Form_Load();
        choose(*w, account);
        w->DTPicker->setDate(kDay);
        return w;
    }

    // ASSERT here only leaves this helper, so a missing account fails the test but the caller
    // carries on.
    static void choose(FrmInOutTotals& w, const QString& account)
    {
        const int index = w.CboActName->findText(account);
        ASSERT_GE(index, 0) << account.toStdString();
        w.CboActName->setCurrentIndex(index);
    }

    // Row of an item code; -1 when it is not listed.
    static int rowOf(const FrmInOutTotals& w, int code)
    {
        for (int r = 1; r < w.GrdData->Rows(); ++r)
            if (w.GrdData->TextMatrix(r, FrmInOutTotals::ColCode) == QString::number(code))
                return r;
        return -1;
    }

    static QString amountOf(const FrmInOutTotals& w, int code)
    {
        const int r = rowOf(w, code);
        return r < 0 ? QStringLiteral("(not listed)") : w.GrdData->TextMatrix(r, FrmInOutTotals::ColAmount);
    }

    // Checks the last row is the 合计 row and returns its amount, which carries a leading space.
    static QString totalText(const FrmInOutTotals& w)
    {
        const int last = w.GrdData->Rows() - 1;
        EXPECT_EQ(w.GrdData->TextMatrix(last, FrmInOutTotals::ColName), "合计");
        return w.GrdData->TextMatrix(last, FrmInOutTotals::ColAmount);
    }
};

// Both kinds are one class; each case checks its texts and that every item row's code starts with
// 80 or 90.
TEST_F(TotalsTest, TheTwinsDifferInTextsAndItemGroup)
{
    struct Case {
        RecordKind kind;
        const char* name;
        const char* caption;
        const char* monthLabel;
        const char* amountHead;
        const char* chartTitle;
        const char* codePrefix;
    };
    const Case cases[] = {
        {RecordKind::Entry, "FrmEntry", "账户收入信息", "收入年月", "收入金额", "资金收入分布图", "80"},
        {RecordKind::Out, "FrmOUT", "账户支出信息", "支出年月", "支出金额", "资金支出分布图", "90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto w = open(c.kind);
        EXPECT_EQ(w->objectName(), c.name);
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_EQ(w->LblMonth->text(), c.monthLabel);
        EXPECT_EQ(w->GrdData->TextMatrix(0, FrmInOutTotals::ColAmount), c.amountHead);
        EXPECT_EQ(w->MSChart->chart()->title(), c.chartTitle);
        // The code column is hidden by width 0 but its text stays readable for the tests.
        EXPECT_EQ(w->GrdData->ColWidth(FrmInOutTotals::ColCode), 0);
        for (int r = 1; r < w->GrdData->Rows() - 1; ++r)
            EXPECT_TRUE(w->GrdData->TextMatrix(r, FrmInOutTotals::ColCode).startsWith(c.codePrefix));
        // Only the signed-in user's live accounts are offered, ids alongside.
        EXPECT_EQ(keyedEntries(w->CboActName, w->LstActName), (QStringList{"1=现金", "2=工行", "3=金币户", "4=农行"}));
    }
}

TEST_F(TotalsTest, ItemsListedFollowTheAccountType)
{
    // Items 8010 and 9012 are deleted, so no window may list them.
    env->exec("update act set RecStatus='D' where acode in ('8010','9012')");
    add(9012, 99, kCash);   // a deleted item is not listed, whatever the month holds
    struct Case {
        RecordKind kind;
        const char* account;
        int code;
        bool listed;
    };
    // 8009 lists on 现金 but not 工行, 9013 and 9015 on 工行 but not 现金, 8011 on both, and the deleted
    // 8010 and 9012 on neither.
    const Case cases[] = {
        {RecordKind::Entry, "现金", 8009, true},  {RecordKind::Entry, "工行", 8009, false},
        {RecordKind::Entry, "现金", 8011, true},  {RecordKind::Entry, "工行", 8011, true},
        {RecordKind::Entry, "现金", 8010, false}, {RecordKind::Out, "现金", 9013, false},
        {RecordKind::Out, "现金", 9015, false},   {RecordKind::Out, "现金", 9014, true},
        {RecordKind::Out, "工行", 9013, true},    {RecordKind::Out, "工行", 9015, true},
        {RecordKind::Out, "现金", 9012, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + std::to_string(c.code));
        const auto w = open(c.kind, QString::fromUtf8(c.account));
        EXPECT_EQ(rowOf(*w, c.code) > 0, c.listed);
    }
    const auto cash = open(RecordKind::Out, QStringLiteral("现金"));
    // The 99 on deleted item 9012 reaches no total, so cash's total stays " 0".
    EXPECT_EQ(totalText(*cash), " 0");
}

TEST_F(TotalsTest, EmptyMonthShowsZeroForEveryItem)
{
    add(9001, 10, kFarm, QDate(2024, 2, 1));
    const auto w = open(RecordKind::Out);
    // 15 expense items plus heading and total; the February record lies outside the month.
    ASSERT_EQ(w->GrdData->Rows(), 15 + 2);   // headings, every expense item, total
    for (int r = 1; r < w->GrdData->Rows() - 1; ++r)
        EXPECT_EQ(w->GrdData->TextMatrix(r, FrmInOutTotals::ColAmount), "0");
    EXPECT_EQ(totalText(*w), " 0");
    // After loading, the total row is the selected one.
    EXPECT_TRUE(w->GrdData->IsRowSelected(w->GrdData->Rows() - 1));
    ASSERT_NE(w->ChartSeries(), nullptr);
    // The chart has one slice per item, all of value 0.
    EXPECT_EQ(w->ChartSeries()->count(), 15);
    EXPECT_DOUBLE_EQ(w->ChartSeries()->sum(), 0);
}

TEST_F(TotalsTest, TotalsCountTheLiveRecordsOfTheAccountAndMonthAsPlainNumbers)
{
    // add without a date puts the record in the test month, so it counts here.
    add(9001, 1200, kFarm);
    add(9002, 30, kFarm, QDate(2024, 1, 1));
    add(9002, 5.5, kFarm, QDate(2024, 1, 31));
    add(9003, 0.1, kFarm);
    add(9003, 0.2, kFarm);
    // None of these count.
    add(9001, 1, kFarm, QDate(2024, 2, 1));
    add(9001, 2, kBank);
    const qint32 deleted = add(9001, 4, kFarm);
    const qint32 hidden = add(9001, 8, kFarm);
    uncount(deleted, hidden);

    const auto w = open(RecordKind::Out);
    EXPECT_EQ(amountOf(*w, 9001), "1200");
    EXPECT_EQ(amountOf(*w, 9002), "35.5");
    // 0.1 + 0.2 is shown as 0.3; the total is 1200 + 35.5 + 0.3 = 1235.8.
    EXPECT_EQ(amountOf(*w, 9003), "0.3");
    EXPECT_EQ(amountOf(*w, 9004), "0");
    EXPECT_EQ(totalText(*w), " 1235.8");
    const QPieSlice* first = w->ChartSeries()->slices().at(rowOf(*w, 9001) - 1);
    // A slice label joins the item name, the amount and 元.
    EXPECT_EQ(first->label(), "餐饮1200元");
    EXPECT_DOUBLE_EQ(first->value(), 1200);
}

TEST_F(TotalsTest, EveryItemsTotalIsTheMonthViewsFigureForIt)
{
    // The one statement for every item against the month view, item by item,
    // on each account and kind: records of other months, accounts and
    // users, deleted and hidden ones, excluded items and a transfer.
    add(9001, 12.34, kFarm);
    // 0.005 makes the expected figure depend on rounding to cents, which the check does through
    // ToCents and PlainCents.
    add(9001, 0.005, kFarm);
    add(9002, 30, kFarm, QDate(2024, 1, 1));
    add(9002, 5.5, kFarm, QDate(2024, 2, 1));
    add(9013, 7, kCash);
    add(8009, 100, kCash);
    add(8009, 50, kBank);
    add(8001, 2000, kBank, QDate(2024, 1, 31));
    transfer(9013, 100, kBank, kFarm);
    const qint32 deleted = add(9001, 4, kFarm);
    const qint32 hidden = add(9003, 8, kBank);
    uncount(deleted, hidden);
    for (const RecordKind kind : {RecordKind::Entry, RecordKind::Out}) {
        for (const char* account : {"现金", "工行", "农行"}) {
            SCOPED_TRACE(std::string(account) + (kind == RecordKind::Entry ? " entry" : " out"));
            const auto w = open(kind, QString::fromUtf8(account));
            const QString id = ledger::SelectedKey(*w->CboActName, *w->LstActName);
            ASSERT_GT(w->GrdData->Rows(), 2);
            for (int r = 1; r < w->GrdData->Rows() - 1; ++r) {
                const QString code = w->GrdData->TextMatrix(r, FrmInOutTotals::ColCode);
                // The month view row for this item, month and account; with no such row the window
                // must show "0".
                const Recordset view = db().Execute(
                    QStringLiteral("select Amount from InExtData where UserID='ADMIN' and acode=? and sdate=? and actid=?"),
                    {code, kMonth, id.toLongLong()});
                const QString expected = view.RecordCount() == 1 ? PlainCents(ToCents(view.at(0, 0).toDouble()))
                                                                 : QStringLiteral("0");
                EXPECT_EQ(w->GrdData->TextMatrix(r, FrmInOutTotals::ColAmount), expected) << code.toStdString();
            }
        }
    }
}

TEST_F(TotalsTest, TotalsAgreeWithTheRecordListsAfterAddsAndDeletes)
{
    // Per its comment, this transfer of 100 at 8 puts 800 into 农行 as item 8011.
    const SaveResult t = transfer(9013, 100, kGold, kFarm, 8);   // 800 into 农行 as item 8011
    add(8011, 50, kFarm);
    add(9001, 20, kGold);
    add(9001, 22.25, kGold);
    const qint32 gone = add(9001, 7, kGold);
    struct View {
        RecordKind kind;
        const char* kindText;
        const char* account;
        qint32 accountId;
    };
    const View views[] = {{RecordKind::Out, "OUT", "金币户", kGold}, {RecordKind::Entry, "ENTRY", "农行", kFarm}};
    // Each item's amount must equal the sum of its record list, and the total the sum of all those
    // lists.
    const auto agree = [&](const char* when) {
        for (const View& v : views) {
            SCOPED_TRACE(std::string(when) + " " + v.kindText);
            const auto w = open(v.kind, QString::fromUtf8(v.account));
            double total = 0;
            for (int r = 1; r < w->GrdData->Rows() - 1; ++r) {
                const int code = w->GrdData->TextMatrix(r, FrmInOutTotals::ColCode).toInt();
                const auto list = detail(v.kindText, code, v.accountId);
                EXPECT_NEAR(w->GrdData->TextMatrix(r, FrmInOutTotals::ColAmount).toDouble(), listedSum(*list), 1e-9)
                    << code;
                total += listedSum(*list);
            }
            EXPECT_NEAR(totalText(*w).toDouble(), total, 1e-9);
        }
    };
    agree("at first");
    // A 9013 record made directly, with no counterpart on another account.
    add(9013, 3, kGold);   // an unlinked transfer-item row
    add(8011, 4, kFarm);
    agree("after adds");
    // Deletes the 7 on 金币户 and the transfer's outgoing record through the record lists' delete
    // button.
    for (const auto& [kind, item, account, id] :
         {std::tuple{"OUT", 9001, kGold, gone}, std::tuple{"OUT", 9013, kGold, t.id}}) {
        const auto list = detail(kind, item, account);
        selectId(*list, id);
        list->CmdDelete->click();
    }
    agree("after deletes");
    const auto entry = open(RecordKind::Entry, QStringLiteral("农行"));
    // 50 + 4 = 54: the 800 left 8011 when the transfer's outgoing side was deleted.
    EXPECT_EQ(amountOf(*entry, 8011), "54");   // the transfer's 800 went with it
}

TEST_F(TotalsTest, ChoosingASliceSelectsItsRow)
{
    add(9001, 10, kFarm);
    add(9003, 30, kFarm);
    const auto w = open(RecordKind::Out);
    QPieSeries* series = w->ChartSeries();
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), w->GrdData->Rows() - 2);
    // Slice 2 belongs to grid row 3, which holds item 9003 after 9001 and 9002.
    emit series->clicked(series->slices().at(2));
    EXPECT_EQ(w->GrdData->Row(), 3);
    EXPECT_TRUE(w->GrdData->IsRowSelected(3));
    EXPECT_EQ(w->GrdData->TextMatrix(3, FrmInOutTotals::ColCode), "9003");
    EXPECT_TRUE(series->slices().at(2)->isExploded());
}

TEST_F(TotalsTest, DrawingLeavesTheClipboardAlone)
{
    add(9001, 10, kFarm);
    QApplication::clipboard()->setText(QStringLiteral("用户复制的文字"));
    const auto w = open(RecordKind::Out);
    // Redrawing through OK must not leave its own text on the clipboard.
    w->CmdOk->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "用户复制的文字");
}

TEST_F(TotalsTest, DoubleClickOnTheTotalOrHeadingRowOpensNothing)
{
    add(9001, 10, kFarm);
    const auto w = open(RecordKind::Out);
    ModalSteps noWindow(2000);
    // Both the total row and the heading row go through the double-click handler; no modal window
    // may be active afterwards.
    for (const int row : {w->GrdData->Rows() - 1, 0}) {
        w->GrdData->setRow(row);
        w->GrdData_DblClick();
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TotalsTest, WithoutAccountsTheChartHidesAndTheItemsStayBare)
{
    // With every ADMIN account deleted there is no account to show totals for.
    env->exec("update AccountInfo set RecStatus='D' where UserID='ADMIN'");
    const auto w = std::make_unique<FrmInOutTotals>(RecordKind::Entry);
    w->show();
    w->Form_Load();
    EXPECT_FALSE(w->MSChart->isVisible());
    // 12 income items plus the heading, no total row, and amounts left blank.
    EXPECT_EQ(w->GrdData->Rows(), 12 + 1);   // the income items, no total row
    EXPECT_EQ(w->GrdData->TextMatrix(1, FrmInOutTotals::ColAmount), "");
    EXPECT_EQ(w->GrdData->TextMatrix(0, FrmInOutTotals::ColCode), "  ");
}

TEST_F(TotalsTest, EachMenuUseOpensAWindowOfItsOwn)
{
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    // Two calls of the same menu give two separate windows, and a third of the other kind makes
    // three sub-windows.
    FrmInOutTotals* a = ledger::ShowPayOUT(&area);
    FrmInOutTotals* b = ledger::ShowPayOUT(&area);
    FrmInOutTotals* c = ledger::ShowEntry(&area);
    EXPECT_NE(a, b);
    EXPECT_EQ(area.subWindowList().size(), 3);
    EXPECT_EQ(c->objectName(), "FrmEntry");
    EXPECT_TRUE(a->isVisible());
    // A window fits the area it opens in.
    for (QMdiSubWindow* sub : area.subWindowList()) {
        EXPECT_LE(sub->width(), area.viewport()->width());
        EXPECT_LE(sub->height(), area.viewport()->height());
    }
    a->CmdExit->click();
    // Exit only schedules the deletion; flushing deferred deletes lets the sub-window count drop
    // to 2.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(area.subWindowList().size(), 2);
}

TEST_F(TotalsTest, OpensOnTheAccountMadeFirstWhateverTheNamesSay)
{
    // By name 农行 (id 4) would come first; an index on the name must not
    // decide which account a window opens on.
    env->exec("create index if not exists test_by_name on AccountInfo (AName)");
    for (RecordKind kind : {RecordKind::Entry, RecordKind::Out}) {
        FrmInOutTotals w(kind);
        w.Form_Load();
        EXPECT_EQ(w.LstActName->item(0)->text(), "1");
        EXPECT_EQ(w.CboActName->currentText(), QStringLiteral("现金"));
        QStringList keys;
        for (int i = 0; i < w.LstActName->count(); ++i)
            keys << w.LstActName->item(i)->text();
        EXPECT_EQ(keys, (QStringList{"1", "2", "3", "4"}));
    }
}

TEST_F(TotalsTest, ThePulledOutSlicesLabelIsShownWhole)
{
    // Slices whose labels stand right, left and on top of the pie, one of
    // them with a long item name.
    add(9001, 5000.5, kFarm);
    add(9002, 4000, kFarm);
    add(9003, 5.5, kFarm);
    add(9004, 0.25, kFarm);
    env->exec("update act set aname='家居日常生活用品开支' where acode='9004'");
    const auto w = open(RecordKind::Out);
    w->show();
    QApplication::processEvents();
    // The chart's own rectangle, which every drawn label must lie inside.
    const QRectF view = w->MSChart->chart()->rect();
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE(row);
        // Selecting row r pulls out slice r - 1; its label must then be drawn exactly once and
        // whole within the chart.
        w->MSChart_SeriesSelected(row);
        QApplication::processEvents();
        const QPieSlice* slice = w->ChartSeries()->slices().at(row - 1);
        ASSERT_TRUE(slice->isLabelVisible());
        int labels = 0;
        for (QGraphicsItem* item : w->MSChart->scene()->items()) {
            auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            // The legend names every slice; only the pie's own label counts here.
            if (!text || !text->isVisible() || !text->toPlainText().contains(u'元')
                || w->MSChart->chart()->legend()->isAncestorOf(text))
                continue;
            ++labels;
            EXPECT_EQ(text->toPlainText(), slice->label());
            EXPECT_TRUE(view.contains(text->sceneBoundingRect())) << text->toPlainText().toStdString();
        }
        EXPECT_EQ(labels, 1);
    }
}

} // namespace
} // namespace pellory::test
