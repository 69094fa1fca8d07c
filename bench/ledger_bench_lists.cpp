// The filtered record list and the range totals on the ledger of 100,000
// records (bench/BenchLedger.h): one account's whole history (50,000
// records) listed with its total into the real grid of a shown window, and
// a year's totals per expense item over every account; the list also on the
// ledger of 1,000,000 records, to see it grow in proportion. Each beside its
// floor: the window's own statements stepped bare.
#include "BenchLedger.h"
#include "core/ClsMain.h"
#include "core/Globals.h"
#include "ledger/CodeStore.h"
#include "ledger/FrmEnOut.h"
#include "ledger/FrmSUM.h"
#include "ledger/RecordListStore.h"
#include "platform/FlexGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QSignalBlocker>
#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace pellory;

namespace {

using Ledger = bench::HundredThousandLedger;

// Starts a new peak: the resident size from now on counts as the peak.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

void selectKey(QComboBox* names, QListWidget* keys, const QString& key)
{
    for (int i = 0; i < keys->count(); ++i)
        if (keys->item(i)->text() == key) {
            names->setCurrentIndex(i);
            keys->setCurrentRow(i);
        }
}

// The whole history of account 3: every filter open but the account.
template <class L = Ledger>
void wholeHistory(FrmSUM& w)
{
    const QSignalBlocker b1(w.ChkACT), b2(w.CboActName), b3(w.DTB), b4(w.DTE);
    w.ChkACT->setChecked(true);
    selectKey(w.CboActName, w.LstActName, QString::number(L::kBigAccount));
    w.DTB->setDate(QDate(2000, 1, 1));
    w.DTE->setDate(QDate(2030, 12, 31));
}

// The list as the user sees it: the query, the grid filled with every record
// and the total row, and the window's next paint.
void listAndPaint(FrmSUM& w)
{
    w.CmdOk_Click();
    QCoreApplication::processEvents();
}

// One account's whole history (50,000 records of the 100,000, or 501,000 of
// the 1,000,000), from a list that shows nothing, into the grid with their
// total.
template <class L>
void recordListFill(benchmark::State& state)
{
    bench::OnLedger<L> on;
    const double expected = DbConnection
                                .Execute(QStringLiteral("select total(round(OcurrAmount*100)) from Tbl_InExData "
                                                        "where CorrActCode=%1")
                                             .arg(L::kBigAccount))
                                .at(0, 0)
                                .toDouble()
        / 100.0;
    FrmSUM w;
    w.Form_Load();
    w.resize(900, 600);
    w.show();
    wholeHistory<L>(w);

    // Memory: the first list of the window above its empty state.
    w.GrdData->setRows(1);
    QCoreApplication::processEvents();
    malloc_trim(0);
    const long emptyKiB = bench::StatusKiB("VmRSS");
    const bool peakKnown = resetPeak();
    listAndPaint(w);
    const long peakKiB = bench::StatusKiB("VmHWM");
    const long heldKiB = bench::StatusKiB("VmRSS");

    for (auto _ : state) {
        state.PauseTiming();
        w.GrdData->setRows(1);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        listAndPaint(w);
    }

    // Scrolling from the first record to the total row and painting there.
    QElapsedTimer scroll;
    scroll.start();
    w.GrdData->scrollToBottom();
    QCoreApplication::processEvents();
    state.counters["scroll_to_end_ms"] = static_cast<double>(scroll.nsecsElapsed()) / 1e6;

    const FlexGrid& g = *w.GrdData;
    if (g.Rows() != L::kBigAccountRecords + 2)
        state.SkipWithError("the list does not hold the account's records and the total row");
    const QString total = g.TextMatrix(g.Rows() - 1, FrmSUM::ColAmount);
    if (total != ClsMainGrids::FormatAmount(expected))
        state.SkipWithError("the total is not the sum of the account's records");
    state.counters["rows"] = g.Rows() - 2;
    state.counters["total"] = total.toDouble();
    if (peakKnown && emptyKiB > 0) {
        state.counters["peak_MiB_over_empty"] = static_cast<double>(peakKiB - emptyKiB) / 1024.0;
        state.counters["held_MiB_over_empty"] = static_cast<double>(heldKiB - emptyKiB) / 1024.0;
    }
    // The whole program with the filled list alive, and its peak so far.
    state.counters["rss_mb"] = static_cast<double>(bench::StatusKiB("VmRSS")) / 1024.0;
    state.counters["peak_rss_mb"] = static_cast<double>(bench::StatusKiB("VmHWM")) / 1024.0;
}
void BM_RecordListFill(benchmark::State& state)
{
    recordListFill<Ledger>(state);
}
BENCHMARK(BM_RecordListFill)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The click as the user meets it: the list already shows the account's
// 50,000 records, and listing again empties it, queries, fills and paints.
void BM_RecordListRelist(benchmark::State& state)
{
    bench::OnHundredThousandLedger on;
    FrmSUM w;
    w.Form_Load();
    w.resize(900, 600);
    w.show();
    wholeHistory(w);
    listAndPaint(w);
    for (auto _ : state)
        listAndPaint(w);
    if (w.GrdData->Rows() != Ledger::kBigAccountRecords + 2)
        state.SkipWithError("the list does not hold the account's records and the total row");
    state.counters["rows"] = w.GrdData->Rows() - 2;
}
BENCHMARK(BM_RecordListRelist)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RecordListFill_1M(benchmark::State& state)
{
    recordListFill<bench::MillionLedger>(state);
}
BENCHMARK(BM_RecordListFill_1M)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The floor of the list above: the window's own statement for the same
// filters, stepped on the same file with nothing else.
template <class L>
void recordListFloor(benchmark::State& state)
{
    bench::OnLedger<L> on;
    FrmSUM w;
    w.Form_Load();
    wholeHistory<L>(w);
    const recordlist::Statement list = w.ListStatement();
    if (list.sql.isEmpty()) {
        state.SkipWithError("the filters let no statement run");
        return;
    }
    const QByteArray text = bench::EngineText(list.sql);
    qint64 rows = 0;
    for (auto _ : state)
        rows = bench::StepAll(text, list.params);
    if (rows != L::kBigAccountRecords)
        state.SkipWithError("the statement does not return the account's records");
    state.counters["rows"] = static_cast<double>(rows);
}
void BM_RecordListFloor(benchmark::State& state)
{
    recordListFloor<Ledger>(state);
}
BENCHMARK(BM_RecordListFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RecordListFloor_1M(benchmark::State& state)
{
    recordListFloor<bench::MillionLedger>(state);
}
BENCHMARK(BM_RecordListFloor_1M)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The expense totals of one year over every account of the user: one query
// per expense item, the grid, the total row and the chart.
void BM_RangeTotals(benchmark::State& state)
{
    bench::OnHundredThousandLedger on;
    FrmEnOut w;
    w.Form_Load();
    {
        const QSignalBlocker b1(w.ChkACT), b2(w.CboClass), b3(w.DTB), b4(w.DTE);
        w.ChkACT->setChecked(false);
        w.CboClass->setCurrentIndex(1);
        w.LstClass->setCurrentRow(1);
        w.DTB->setDate(QDate(2023, 1, 1));
        w.DTE->setDate(QDate(2023, 12, 31));
    }
    for (auto _ : state)
        w.CmdOk_Click();
    const FlexGrid& g = *w.GrdData;
    if (g.Rows() < 3 || g.TextMatrix(g.Rows() - 1, FrmEnOut::ColName) != QStringLiteral("合计"))
        state.SkipWithError("no total row");
    state.counters["items"] = g.Rows() - 2;
    state.counters["total"] = g.TextMatrix(g.Rows() - 1, FrmEnOut::ColAmount).toDouble();
}
BENCHMARK(BM_RangeTotals)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The floor of the range totals: the window's two statements (the expense
// items, then the year's amounts over every account) stepped bare.
void BM_RangeTotalsFloor(benchmark::State& state)
{
    bench::OnHundredThousandLedger on;
    const QString group = QStringLiteral("90");
    const Statement items = CodeStore::LiveStatement(group);
    const recordlist::Statement amounts =
        recordlist::RangeAmounts(Ledger::kUser, group, QDate(2023, 1, 1), QDate(2023, 12, 31), std::nullopt);
    const QByteArray itemsText = bench::EngineText(items.sql);
    const QByteArray amountsText = bench::EngineText(amounts.sql);
    qint64 rows = 0;
    for (auto _ : state)
        rows = bench::StepAll(itemsText, items.params) + bench::StepAll(amountsText, amounts.params);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_RangeTotalsFloor)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
