// Saves of the record window on a large ledger: 1,000,000 income and expense
// records over 20 accounts and 3 users. Each save is one transaction with its
// id lookups, inserts and balance moves, committed to the file.
#include "BenchLedger.h"
#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/Schema.h"
#include "ledger/InExWriter.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace pellory;

namespace {

constexpr int kRecords = 1000000;

struct Ledger {
    bench::BenchDatabase db{DbConnection};

    Ledger()
    {
        MainCls().PubLoginID(QStringLiteral("ALICE"));
        Transaction tx(DbConnection);
        // The indexes are made again after the rows are in: sorting a million
        // keys once is far quicker than a million inserts into four b-trees.
        const Recordset indexes = DbConnection.Execute(QStringLiteral(
            "select name, sql from sqlite_master where type='index' and tbl_name='Tbl_InExData' and sql is not null"));
        for (int r = 0; r < indexes.RecordCount(); ++r)
            DbConnection.ExecuteNonQuery(QStringLiteral("DROP INDEX ") + indexes.at(r, 0).toString());
        // One statement makes the whole history: items, dates and amounts
        // spread by the row number, owner following the account.
        DbConnection.ExecuteNonQuery(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,RecStatus,UserID) "
            "SELECT i, CASE WHEN i % 4 = 0 THEN printf('80%02d', i % 8 + 1) ELSE printf('90%02d', i % 12 + 1) END, "
            "1 + (i * 7919 % 100000) / 100.0, 1 + i % 20, date('2022-01-01', '+' || (i % 1095) || ' days'), '', '', "
            "CASE (1 + i % 20) % 3 WHEN 0 THEN 'ALICE' WHEN 1 THEN 'BOB' ELSE 'CAROL' END FROM n")
                                         .arg(kRecords));
        for (int r = 0; r < indexes.RecordCount(); ++r)
            DbConnection.ExecuteNonQuery(indexes.at(r, 1).toString());
        tx.commit();
    }
};

Ledger& ledger()
{
    static Ledger l;
    l.db.attach(DbConnection);
    return l;
}

InExValues expense(double amount, qint32 account)
{
    InExValues v;
    v.kind = RecordKind::Out;
    v.itemCode = 9001;
    v.amount = ToCents(amount);
    v.account = account;
    v.date = QDate(2024, 6, 15);
    v.remark = QStringLiteral("午饭");
    return v;
}

void counters(benchmark::State& state)
{
    state.counters["file_MiB"] = static_cast<double>(QFileInfo(ledger().db.path).size()) / (1024.0 * 1024.0);
}

// One expense on one account: the next id, the row and the balance move.
void BM_SavePlainRecord(benchmark::State& state)
{
    ledger();
    for (auto _ : state)
        benchmark::DoNotOptimize(AddInExRecord(expense(12.34, 3)).id);
    counters(state);
}
BENCHMARK(BM_SavePlainRecord)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One transfer: the receiving row and its balance move, then the expense row
// and the source's move.
void BM_SaveTransfer(benchmark::State& state)
{
    ledger();
    InExValues v = expense(50, 3);
    v.itemCode = inexitem::TransferOut;
    v.transfer = true;
    v.target = 6;
    for (auto _ : state)
        benchmark::DoNotOptimize(AddInExRecord(v).id);
    counters(state);
}
BENCHMARK(BM_SaveTransfer)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // The month windows are measured as windows: they need a widget
    // application, headless unless a display is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DbConnection.Close();
    return 0;
}
