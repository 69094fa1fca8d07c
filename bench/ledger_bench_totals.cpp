// The month windows on the ledger of 100,000 records (bench/BenchLedger.h):
// the expense totals of one account and month worked out again (one
// statement for every expense item's month total, the grid and the chart), and
// the record list of one item with 2,000 records in that month.
#include "BenchLedger.h"
#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/Schema.h"
#include "ledger/FrmDetail.h"
#include "ledger/FrmInOutTotals.h"
#include "ledger/FrmShow.h"
#include "ledger/MonthTotalsStore.h"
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
// refresh button does: account type, item list, the month totals of every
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

// The floor of the month totals: the statements a refresh runs (the
// account's type, its items, every item's month total at once), stepped bare.
void BM_MonthTotalsFloor(benchmark::State& state)
{
    OnMonthLedger on;
    FrmInOutTotals w(RecordKind::Out);
    const QString login = MainCls().PubLoginID();
    const recordlist::Statement typeOf = monthtotals::AccountType(login, kAccount);
    const QString type = DbConnection.Execute(typeOf.sql, typeOf.params).at(0, 0).toString();
    const QStringList excluded = w.ExcludedItems(type);
    const recordlist::Statement items = monthtotals::Items(w.ItemGroup(), excluded);
    const recordlist::Statement amounts = monthtotals::Amounts(login, kAccount, kMonth, w.ItemGroup(), excluded);
    const QByteArray typeText = bench::EngineText(typeOf.sql);
    const QByteArray itemsText = bench::EngineText(items.sql);
    const QByteArray amountsText = bench::EngineText(amounts.sql);
    qint64 rows = 0;
    qint64 totals = 0;
    for (auto _ : state) {
        totals = bench::StepAll(amountsText, amounts.params);
        rows = bench::StepAll(typeText, typeOf.params) + bench::StepAll(itemsText, items.params) + totals;
    }
    state.counters["items_with_records"] = static_cast<double>(totals);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_MonthTotalsFloor)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Points the record list at item 9001 on account 3 in the month.
void showMonthItem(FrmDetail& w)
{
    w.DetailClass = QStringLiteral("9001");
    w.DetailKind = QStringLiteral("OUT");
    w.DetailActID = QString::number(kAccount);
    w.DetailAct = QStringLiteral("账户%1").arg(kAccount);
    w.DetailMonth = kMonth;
    w.DetailTitle = QStringLiteral("餐饮");
}

// The record list of item 9001 on account 3 in the month: 2,000 rows.
void BM_DetailFill(benchmark::State& state)
{
    OnMonthLedger on;
    FrmDetail w;
    showMonthItem(w);
    w.Form_Load();
    for (auto _ : state)
        w.LoadList();
    if (w.GrdData->Rows() != kItemRows + 1)
        state.SkipWithError("the list does not hold the month's rows");
    state.counters["rows"] = w.GrdData->Rows() - 1;
}
BENCHMARK(BM_DetailFill)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The floor of the record list of one item and month: its statement stepped bare.
void BM_DetailFloor(benchmark::State& state)
{
    OnMonthLedger on;
    FrmDetail w;
    showMonthItem(w);
    const recordlist::Statement list = w.ListStatement();
    const QByteArray text = bench::EngineText(list.sql);
    const Connection::Params values = list.params;
    qint64 rows = 0;
    for (auto _ : state)
        rows = bench::StepAll(text, values);
    if (rows != kItemRows)
        state.SkipWithError("the statement does not return the month's rows");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DetailFloor)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Opening a window that grows in, with the growth's own waits left out:
// what the window does beyond its 200 ms of growing (the load, the fill, and
// whatever each growing step costs).
template <class Window, class Prepare>
void openGrown(benchmark::State& state, Prepare prepare)
{
    auto& sleep = MainCls().AnimationSleep;
    const auto kept = sleep;
    int steps = 0;
    sleep = [&steps](int) { ++steps; };
    for (auto _ : state) {
        Window w;
        prepare(w);
        w.Form_Load();
        w.show();
        // The growth runs once the window is shown.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        w.hide();
    }
    sleep = kept;
    if (steps != 10 * static_cast<int>(state.iterations()))
        state.SkipWithError("the window did not grow in once per opening");
}

void BM_DetailWindow(benchmark::State& state)
{
    OnMonthLedger on;
    openGrown<FrmDetail>(state, showMonthItem);
}
BENCHMARK(BM_DetailWindow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AssetOverviewWindow(benchmark::State& state)
{
    OnMonthLedger on;
    openGrown<FrmShow>(state, [](FrmShow&) {});
}
BENCHMARK(BM_AssetOverviewWindow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
