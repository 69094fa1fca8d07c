// The month windows on a ledger of 100,000 records over 20 accounts, 3 users
// and three years: the expense totals of one account and month worked out
// again (one month-total query per expense item, the grid and the chart), and
// the record list of one item with 2,000 records in that month.
#include "BenchLedger.h"
#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/Schema.h"
#include "ledger/FrmDetail.h"
#include "ledger/FrmInOutTotals.h"
#include "platform/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace pellory;

namespace {

constexpr int kRecords = 100000;
constexpr int kItemRows = 2000;    // of item 9001 on account 3 in the month
constexpr qint32 kAccount = 3;     // ALICE's
const QString kUser = QStringLiteral("ALICE");
const QString kMonth = QStringLiteral("2024-06");

struct MonthLedger {
    bench::BenchDatabase base{DbConnection, QStringLiteral("2022-01-01")};

    MonthLedger()
    {
        Connection& db = DbConnection;
        Transaction tx(db);
        // Every item but 9001, spread over items, accounts and days; then the
        // one item's rows of the month.
        db.ExecuteNonQuery(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,RecStatus,UserID) "
                "SELECT i, CASE WHEN i % 4 = 0 THEN printf('80%02d', i % 12 + 1) ELSE printf('90%02d', i % 14 + 2) END, "
                "1 + (i * 7919 % 100000) / 100.0, 1 + i % 20, date('2022-01-01', '+' || (i % 1095) || ' days'), '', '', "
                "CASE (1 + i % 20) % 3 WHEN 0 THEN 'ALICE' WHEN 1 THEN 'BOB' ELSE 'CAROL' END FROM n")
                .arg(kRecords - kItemRows));
        db.ExecuteNonQuery(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,RecStatus,UserID) "
                "SELECT %2 + i, '9001', 5 + i % 50, %3, date('%4-01', '+' || (i % 30) || ' days'), '午饭', '', '%5' FROM n")
                .arg(kItemRows)
                .arg(kRecords - kItemRows)
                .arg(kAccount)
                .arg(kMonth)
                .arg(kUser));
        tx.commit();
        db.ExecuteNonQuery(QStringLiteral("ANALYZE"));
    }
};

MonthLedger& monthLedger()
{
    static MonthLedger l;
    return l;
}

// The benchmarks here run on their own database, as ALICE; the login goes
// back to what the other benchmarks of this program use.
class OnMonthLedger {
public:
    OnMonthLedger() : previousLogin_(MainCls().PubLoginID())
    {
        monthLedger().base.attach(DbConnection);
        MainCls().PubLoginID(kUser);
    }
    ~OnMonthLedger() { MainCls().PubLoginID(previousLogin_); }

private:
    QString previousLogin_;
};

// The expense totals of account 3 in the month, worked out again as the
// refresh button does: account type, item list, one month-total query per
// item, total row and chart.
void BM_MonthTotalsWindow(benchmark::State& state)
{
    OnMonthLedger on;
    FrmInOutTotals w(RecordKind::Out);
    w.Form_Load();
    w.CboActName->setCurrentIndex(w.CboActName->findText(QStringLiteral("账户%1").arg(kAccount)));
    w.DTPicker->setDate(QDate(2024, 6, 15));
    for (auto _ : state)
        w.CmdOk_Click();
    const FlexGrid& g = *w.GrdData;
    if (g.TextMatrix(g.Rows() - 1, FrmInOutTotals::ColName) != QStringLiteral("合计"))
        state.SkipWithError("no total row");
    state.counters["items"] = g.Rows() - 2;
    state.counters["total"] = g.TextMatrix(g.Rows() - 1, FrmInOutTotals::ColAmount).toDouble();
}
BENCHMARK(BM_MonthTotalsWindow)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The record list of item 9001 on account 3 in the month: 2,000 rows.
void BM_DetailFill(benchmark::State& state)
{
    OnMonthLedger on;
    FrmDetail w;
    w.DetailClass = QStringLiteral("9001");
    w.DetailKind = QStringLiteral("OUT");
    w.DetailActID = QString::number(kAccount);
    w.DetailAct = QStringLiteral("账户%1").arg(kAccount);
    w.DetailMonth = kMonth;
    w.DetailTitle = QStringLiteral("餐饮");
    w.Form_Load();
    for (auto _ : state)
        w.LoadList();
    if (w.GrdData->Rows() != kItemRows + 1)
        state.SkipWithError("the list does not hold the month's rows");
    state.counters["rows"] = w.GrdData->Rows() - 1;
}
BENCHMARK(BM_DetailFill)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
