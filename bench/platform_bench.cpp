// Filling a list grid with 100,000 rows of 10 fields, as a list window does
// (ClsMain's SetFillGridRec into a FlexGrid), against the same rows put into
// a QTableWidget with one item per cell.
//
// Memory: each benchmark resets the process's peak resident size before it
// starts (/proc/self/clear_refs) and reports how far the peak rose above the
// resident size it started from (peak_MB), and the resident growth while the
// filled grid is alive (rss_MB).
#include "core/ClsMainGrids.h"
#include "platform/FlexGrid.h"
#include "platform/Recordset.h"

#include <QApplication>
#include <QFile>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <memory>

using namespace pellory;

namespace {

constexpr int kRows = 100000;

// Five number fields (ids, amounts, counts) and five text fields, as the
// record lists show them.
const Recordset& bigRecordset()
{
    static const Recordset rs = [] {
        QStringList names{"ID", "ClassID", "OcurrAmount", "CorrActCode", "OcurrDate",
                          "Abstract", "UserID", "Msum", "Bill", "Rate"};
        std::vector<bool> numeric{true, false, true, true, false, false, false, true, false, true};
        std::vector<Value> cells;
        cells.reserve(static_cast<std::size_t>(kRows) * names.size());
        for (int r = 0; r < kRows; ++r) {
            cells.emplace_back(static_cast<std::int64_t>(r + 1));
            cells.emplace_back(QStringLiteral("90%1").arg(r % 17 + 1, 2, 10, QLatin1Char('0')));
            cells.emplace_back(1 + (r * 7919 % 100000) / 100.0);
            cells.emplace_back(static_cast<std::int64_t>(r % 20 + 1));
            cells.emplace_back(QStringLiteral("2024-%1-%2").arg(r % 12 + 1, 2, 10, QLatin1Char('0')).arg(r % 28 + 1, 2, 10, QLatin1Char('0')));
            cells.emplace_back(r % 5 == 0 ? Value::null() : Value(QStringLiteral("午餐 %1 号").arg(r % 300)));
            cells.emplace_back(QStringLiteral("ALICE"));
            cells.emplace_back(-50000 + (static_cast<qint64>(r) * 104729 % 10000000) / 100.0);
            cells.emplace_back(QStringLiteral("2001"));
            cells.emplace_back(r % 3 == 0 ? Value::null() : Value(6.8 + (r % 50) / 1000.0));
        }
        return Recordset(names, numeric, std::move(cells));
    }();
    return rs;
}

long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray k(key);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(k))
            return line.mid(k.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct MemoryWatch {
    MemoryWatch()
    {
        // Hand what earlier runs freed back to the system, so that the growth
        // below is this run's and not hidden by reused free memory.
        malloc_trim(0);
        resetPeak();
        startKb = statusKb("VmRSS:");
    }
    void report(benchmark::State& state, long liveKb) const
    {
        state.counters["peak_MB"] = (statusKb("VmHWM:") - startKb) / 1024.0;
        state.counters["rss_MB"] = (liveKb - startKb) / 1024.0;
    }
    long startKb;
};

const QStringList kHeads{"编号", "项目", "发生额", "账户", "日期", "说明", "用户", "余额", "币种", "汇率"};

// Both benchmarks fill a new, shown grid each time, as a window opening its
// list does; making and dropping the grid is left out of the time.
void BM_FlexGridFill(benchmark::State& state)
{
    Recordset rs = bigRecordset();
    ClsMainGrids cls;
    MemoryWatch memory;
    long liveKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<FlexGrid>();
        grid->resize(1000, 700);
        cls.SetGridHead(*grid, kHeads);
        cls.SetGridColWidth(*grid, {0, 800, 1200, 600, 1200, 3000, 800, 1500, 600, 800});
        grid->show();
        QApplication::processEvents();
        rs.MoveFirst();
        state.ResumeTiming();

        cls.SetFillGridRec(*grid, rs);

        state.PauseTiming();
        if (grid->Rows() != kRows + 1)
            state.SkipWithError("grid not filled");
        QApplication::processEvents();
        liveKb = std::max(liveKb, statusKb("VmRSS:"));
        grid.reset();
        state.ResumeTiming();
    }
    memory.report(state, liveKb);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FlexGridFill)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_QTableWidgetFill(benchmark::State& state)
{
    const Recordset& rs = bigRecordset();
    MemoryWatch memory;
    long liveKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<QTableWidget>();
        table->resize(1000, 700);
        table->setColumnCount(rs.FieldCount() + 1);
        table->setHorizontalHeaderLabels(QStringList{"序号"} + kHeads);
        table->show();
        QApplication::processEvents();
        state.ResumeTiming();

        table->setRowCount(rs.RecordCount());
        for (int r = 0; r < rs.RecordCount(); ++r) {
            table->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
            for (int j = 0; j < rs.FieldCount(); ++j) {
                auto* item = new QTableWidgetItem(ClsMainGrids::GridText(rs.at(r, j), rs.IsNumericField(j)));
                item->setTextAlignment(rs.IsNumericField(j) ? Qt::AlignRight | Qt::AlignVCenter
                                                            : Qt::AlignLeft | Qt::AlignVCenter);
                table->setItem(r, j + 1, item);
            }
        }
        table->selectRow(0);

        state.PauseTiming();
        QApplication::processEvents();
        liveKb = std::max(liveKb, statusKb("VmRSS:"));
        table.reset();
        state.ResumeTiming();
    }
    memory.report(state, liveKb);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_QTableWidgetFill)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    bigRecordset();   // built once, outside both measurements
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
