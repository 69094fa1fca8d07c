// The month windows on the ledger of 100,000 records (bench/BenchLedger.h):
// the expense totals of one account and month worked out again (one month-total query per expense item, the grid and the chart), and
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

using Ledger = bench::HundredThousandLedger;
using OnMonthLedger = bench::OnHundredThousandLedger;
constexpr int kItemRows = Ledger::kItemRows;       // of item 9001 on account 3 in the month
constexpr qint32 kAccount = Ledger::kBigAccount;   // ALICE's
const QString kMonth = Ledger::kItemMonth;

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
