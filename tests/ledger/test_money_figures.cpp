// Figures every window shows for one ledger whose amounts binary floating
// point cannot hold: a hundred records of 0.07, three hundred of 12.34,
// three converted transfer halves stored as 100/7.1 (what older files
// hold), a million and ten cents against 999,999.99, and a record of an
// older file without any status. Each window must show the same cents, and
// none more than two decimals.
#include "ledger/AccountStore.h"
#include "ledger/FrmAccount.h"
#include "ledger/FrmAnalysis.h"
#include "ledger/FrmEnOut.h"
#include "ledger/FrmInOutTotals.h"
#include "ledger/FrmShow.h"
#include "ledger/FrmSUM.h"
#include "test_detail_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>

namespace pellory::test {
namespace {

// Builds a ledger in SQL rather than through the stores, so amounts can be stored as the raw
// expressions older files hold, such as 100/7.1.
class MoneyFiguresTest : public LedgerWindowTest {
protected:
    void SetUp() override
    {
        LedgerWindowTest::SetUp();
        // All in this month, so that every window's default range holds it.
        const QString day = QStringLiteral("'") + first.toString(Qt::ISODate) + u'\'';
        // Inserts count rows in one statement: the recursive n counts 1 to count, and each ID is
        // the current maximum plus i, so calls in a row never reuse an ID. Amount and status go in
        // as SQL text, which lets a call pass 100/7.1 or Null.
        const auto many = [&](int count, const char* item, const char* amount, qint32 account, const char* status,
                              const char* isSum) {
            env->exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                                     " insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,"
                                     "RecStatus,UserID,IsSum) select (select coalesce(max(ID),0) from Tbl_InExData) + i,"
                                     " '%2', %3, %4, %5, '', %6, 'ADMIN', '%7' from n")
                          .arg(count)
                          .arg(QLatin1String(item), QLatin1String(amount))
                          .arg(account)
                          .arg(day, QLatin1String(status), QLatin1String(isSum)));
        };
        // 100 × 0.07 = 7 and 300 × 12.34 = 3702, sums a binary double can only come near.
        many(100, "9001", "0.07", kFarm, "''", "");
        many(300, "9002", "12.34", kFarm, "''", "");
        // Transfers of 100 from 工行 at the rate 1/7.1: the income halves.
        many(3, "8011", "100/7.1", kFarm, "''", "N");
        // The outgoing halves, 100 each on the bank account, marked 'N' like their income
        // partners.
        many(3, "9013", "100", kBank, "''", "N");
        // 1000000.10 against 999999.99 also gives the 0.11 balance set below.
        many(1, "8001", "1000000.10", kFarm, "''", "");
        many(1, "9004", "999999.99", kFarm, "''", "");
        // An older file's record without a status is live like any other.
        many(1, "9003", "5.55", kFarm, "Null", "");
        // Nothing deleted or hidden may count, whatever its amount.
        many(1, "9003", "0.01", kFarm, "'D'", "");
        // 'D' and 'E' rows must stay out of every figure.
        many(1, "9003", "0.02", kFarm, "'E'", "");

        // Balances as older files hold them.
        env->exec("update AccountInfo set Msum = 1000000.10 - 999999.99 where ID = 1");
        // Accounts 2, 4 and the new 6 hold 100/7.1 each, listed as 14.08 below.
        env->exec("update AccountInfo set Msum = 100/7.1 where ID in (2, 4)");
        env->exec("insert into AccountInfo (ID,AName,AccountType,Bank,Bill,Msum,UserID) values "
                  "(6,'建行','0101','1001','2001',100/7.1,'ADMIN')");
    }

    // True when there is no point or at most two digits follow it: "14.08" and "7" pass, "12.345"
    // fails.
    static bool atMostTwoDecimals(const QString& text)
    {
        const qsizetype point = text.indexOf(u'.');
        return point < 0 || text.size() - point - 1 <= 2;
    }

    // Every cell of the column, after the headings, checked for decimals.
    static void expectCents(const FlexGrid& grid, int col)
    {
        // Row 0 holds the headings and is skipped.
        for (int r = 1; r < grid.Rows(); ++r)
            EXPECT_TRUE(atMostTwoDecimals(grid.TextMatrix(r, col))) << "row " << r << ": "
                                                                     << grid.TextMatrix(r, col).toStdString();
    }

    // Finds the row whose trimmed code matches; the fallback text makes a missing code fail with a
    // readable value.
    static QString cellOfCode(const FlexGrid& grid, int codeCol, int amountCol, int code)
    {
        for (int r = 1; r < grid.Rows(); ++r)
            if (Trim(grid.TextMatrix(r, codeCol)) == QString::number(code))
                return grid.TextMatrix(r, amountCol);
        return QStringLiteral("(not listed)");
    }

    // The last row holds the window's total.
    static QString lastCell(const FlexGrid& grid, int col) { return grid.TextMatrix(grid.Rows() - 1, col); }

    // Initialised when the fixture is built, so it is ready before SetUp dates the records with
    // it.
    const QDate first = ClsMainBase::MonFirstDay(QDate::currentDate());
};

TEST_F(MoneyFiguresTest, MonthTotalsAddEachRecordAtTheCentItsListShows)
{
    struct Case {
        RecordKind kind;
        int code;
        const char* amount;
    };
    // Totals show no trailing zeros: 100 × 0.07 is "7", 300 × 12.34 is "3702".
    const Case cases[] = {
        {RecordKind::Out, 9001, "7"},         {RecordKind::Out, 9002, "3702"},
        {RecordKind::Out, 9003, "5.55"},      {RecordKind::Out, 9004, "999999.99"},
        {RecordKind::Entry, 8011, "42.24"},   {RecordKind::Entry, 8001, "1000000.1"},
    };
    for (const RecordKind kind : {RecordKind::Entry, RecordKind::Out}) {
        FrmInOutTotals w(kind);
        w.Form_Load();
        w.CboActName->setCurrentIndex(w.CboActName->findText(QStringLiteral("农行")));
        // Today's date selects the current month, which holds every record.
        w.DTPicker->setDate(QDate::currentDate());
        for (const Case& c : cases) {
            if (c.kind == kind) {
                EXPECT_EQ(cellOfCode(*w.GrdData, FrmInOutTotals::ColCode, FrmInOutTotals::ColAmount, c.code),
                          c.amount)
                    << c.code;
            }
        }
        // The total row, with its leading space: Out is 7 + 3702 + 5.55 + 999999.99 = 1003714.54,
        // Entry is 42.24 + 1000000.1 = 1000042.34; the 'D' and 'E' rows add nothing.
        EXPECT_EQ(lastCell(*w.GrdData, FrmInOutTotals::ColAmount),
                  kind == RecordKind::Out ? " 1003714.54" : " 1000042.34");
        expectCents(*w.GrdData, FrmInOutTotals::ColAmount);
    }

    // The record lists behind those totals show the same cents.
    const QString month = first.toString(QStringLiteral("yyyy-MM"));
    const auto transfers = detail("ENTRY", 8011, kFarm, month);
    // A heading row plus the three transfer halves.
    ASSERT_EQ(transfers->GrdData->Rows(), 4);
    for (int r = 1; r < 4; ++r)
        EXPECT_EQ(transfers->GrdData->TextMatrix(r, FrmDetail::ColAmount), "14.08");
    const auto legacy = detail("OUT", 9003, kFarm, month);
    ASSERT_EQ(legacy->GrdData->Rows(), 2) << "the record without a status is listed, the deleted ones are not";
    EXPECT_EQ(legacy->GrdData->TextMatrix(1, FrmDetail::ColAmount), "5.55");
    const auto cents = detail("OUT", 9001, kFarm, month);
    // The heading plus the 100 records of 0.07.
    EXPECT_EQ(cents->GrdData->Rows(), 101);
    expectCents(*cents->GrdData, FrmDetail::ColAmount);
}

TEST_F(MoneyFiguresTest, RangeTotalsAndTheFilteredListAgreeToTheCent)
{
    FrmEnOut totals;
    totals.Form_Load();
    struct Case {
        bool byAccount;
        const char* kind;
        int code;
        const char* amount;
        const char* total;
    };
    const Case cases[] = {
        {true, "收入", 8011, "42.24", " 1000042.34"},  {true, "支出", 9001, "7", " 1003714.54"},
        {true, "支出", 9002, "3702", " 1003714.54"},   {true, "支出", 9003, "5.55", " 1003714.54"},
        // Over all accounts both halves of a transfer stay out.
        {false, "收入", 8011, "0", " 1000000.1"},       {false, "支出", 9013, "0", " 1003714.54"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.byAccount ? " on 农行" : " over all accounts"));
        {
            // Signals are blocked while the filters are set, so no box's handler runs on a
            // half-set filter; CmdOk_Click then runs once with all of them.
            const QSignalBlocker b1(totals.ChkACT), b2(totals.CboActName), b3(totals.CboClass), b4(totals.DTB),
                b5(totals.DTE);
            totals.ChkACT->setChecked(c.byAccount);
            totals.CboActName->setCurrentIndex(totals.CboActName->findText(QStringLiteral("农行")));
            totals.CboClass->setCurrentIndex(totals.CboClass->findText(QString::fromUtf8(c.kind)));
            totals.DTB->setDate(first);
            totals.DTE->setDate(QDate::currentDate());
        }
        totals.CmdOk_Click();
        EXPECT_EQ(cellOfCode(*totals.GrdData, FrmEnOut::ColCode, FrmEnOut::ColAmount, c.code), c.amount);
        // Income over all accounts totals 1000000.1 because the 8011 halves drop out; expenses
        // stay 1003714.54 because the 9013 halves were never on that account.
        EXPECT_EQ(lastCell(*totals.GrdData, FrmEnOut::ColAmount), c.total);
        expectCents(*totals.GrdData, FrmEnOut::ColAmount);
    }

    FrmSUM list;
    list.Form_Load();
    const struct {
        int code;
        int records;
        const char* total;
    } lists[] = {{8011, 3, "42.24"}, {9001, 100, "7.00"}, {9002, 300, "3702.00"}, {9003, 1, "5.55"}, {0, 402, "1003714.54"}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.code);
        {
            const QSignalBlocker b1(list.ChkACT), b2(list.CboActName), b3(list.CboClass), b4(list.CboEnOut),
                b5(list.DTB), b6(list.DTE);
            list.ChkACT->setChecked(true);
            pick(list.CboActName, list.LstActName, QString::number(kFarm));
            pick(list.CboClass, list.LstClass, l.code ? QString::number(l.code) : QString());
            // With a class picked the kind box is left at no selection.
            list.CboEnOut->setCurrentIndex(l.code ? -1 : list.CboEnOut->findText(QStringLiteral("支出")));
            list.DTB->setDate(first);
            list.DTE->setDate(QDate::currentDate());
        }
        list.CmdOk_Click();
        EXPECT_EQ(list.GrdData->Rows(), l.records + 2);
        EXPECT_EQ(lastCell(*list.GrdData, FrmSUM::ColAmount), l.total);
        expectCents(*list.GrdData, FrmSUM::ColAmount);
    }
}

TEST_F(MoneyFiguresTest, TheAnalysisChartCountsTheSameRecordsInCents)
{
    FrmAnalysis w;
    w.Form_Load();
    struct Case {
        const char* code;
        bool byAccount;
        double value;
    };
    const Case cases[] = {
        {"8011", true, 42.24},  {"80", false, 1000000.10}, {"90", true, 1003714.54},
        {"9001", true, 7},      {"9002", false, 3702},     {"9003", false, 5.55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.byAccount ? " on 农行" : " over all accounts"));
        pick(w.CboClass, w.LstClass, QString::fromLatin1(c.code));
        pick(w.CboActName, w.LstActName, QString::number(kFarm));
        w.ChkACT->setChecked(c.byAccount);
        w.CmdOk->click();
        // One filter, one bar.
        ASSERT_EQ(w.ChartValues().size(), 1);
        // The very double of the cents figure, not a sum with a binary tail.
        EXPECT_EQ(w.ChartValues().front(), c.value);
    }
}

TEST_F(MoneyFiguresTest, BalancesAddUpAsListedInTheAccountListAndTheOverview)
{
    FrmAccount accounts;
    accounts.Form_Load();
    const FlexGrid& g = *accounts.GrdData;
    QStringList balances;
    for (int r = 1; r < g.Rows(); ++r)
        balances << g.TextMatrix(r, AccountStore::ColName) + u'=' + g.TextMatrix(r, AccountStore::ColBalance);
    // Sorted name=balance pairs compare regardless of row order.
    balances.sort();
    // Three accounts at 100/7.1 show 14.08, one shows 0.11, and the unnamed row adds the listed
    // figures: 3 × 14.08 + 0.11 + 1000.00 = 1042.35.
    EXPECT_EQ(balances, (QStringList{"=1042.35", "农行=14.08", "工行=14.08", "建行=14.08", "现金=0.11", "金币户=1000.00"}));

    FrmShow overview;
    overview.Form_Load();
    const FlexGrid& o = *overview.GrdData;
    ASSERT_GE(o.Rows(), 5);
    EXPECT_EQ(o.TextMatrix(1, FrmShow::ColAmount), "42.24");   // 活期存款 in 人民币: three accounts of 14.08
    EXPECT_EQ(o.TextMatrix(2, FrmShow::ColAmount), "1000.00");
    EXPECT_EQ(o.TextMatrix(3, FrmShow::ColAmount), "0.11");
    // The summary adds 42.24 and 0.11 to 42.35 in one currency and keeps 1000.00 apart in the
    // other.
    EXPECT_EQ(o.TextMatrix(4, FrmShow::ColName), "合计： 42.35人民币、1000.00金币");
}

} // namespace
} // namespace pellory::test
