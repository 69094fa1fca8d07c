// Database reads on a large ledger: 100,000 income and expense records over
// 20 accounts and 3 users.
#include "BenchLedger.h"
#include "core/Schema.h"
#include "platform/Connection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace pellory;

namespace {

constexpr int kRecords = 100000;
using bench::kAccounts;
using bench::kUsers;

// Owns a connection of its own, which BenchDatabase opens on a new file with 20 accounts. The
// constructor then inserts the 100,000 records one statement each, inside a single transaction.
struct Ledger {
    Connection conn;
    bench::BenchDatabase db{conn};
    QStringList expenseItems;

    Ledger()
    {
        // Expense items are the codes starting with 90 and income items those starting with 80.
        // Both are sorted, so the seeded draws pick the same items on every run.
        const Recordset items = conn.Execute(QStringLiteral("select acode from act where left(acode,2)='90' order by acode"));
        for (int r = 0; r < items.RecordCount(); ++r)
            expenseItems << items.at(r, 0).toString();
        const Recordset income = conn.Execute(QStringLiteral("select acode from act where left(acode,2)='80' order by acode"));
        QStringList incomeItems;
        for (int r = 0; r < income.RecordCount(); ++r)
            incomeItems << income.at(r, 0).toString();

        Transaction tx(conn);
        // The fixed seed makes every run build the same ledger. bounded(4) != 0 holds for 1, 2 and
        // 3, so about three records in four are expenses.
        QRandomGenerator rng(42);
        for (int id = 1; id <= kRecords; ++id) {
            const int account = 1 + static_cast<int>(rng.bounded(kAccounts));
            const bool expense = rng.bounded(4) != 0;
            const QStringList& pool = expense ? expenseItems : incomeItems;
            const QString item = pool.at(static_cast<int>(rng.bounded(pool.size())));
            // Month 1..36 maps to 2024-01..2026-12. For example, month 18 gives year 2024 + 17/12
            // = 2025 and month 17 % 12 + 1 = 6, so 2025-06. Days run 01..28, so every date exists.
            const int month = 1 + static_cast<int>(rng.bounded(36));
            const QString date = QStringLiteral("%1-%2-%3")
                                     .arg(2024 + (month - 1) / 12)
                                     .arg((month - 1) % 12 + 1, 2, 10, QLatin1Char('0'))
                                     .arg(1 + rng.bounded(28), 2, 10, QLatin1Char('0'));
            // The amount is 1 + bounded(100000)/100, which runs from 1.00 to 1000.99. The owner is
            // kUsers[account % 3], the same rule BenchDatabase uses for accounts.
            conn.ExecuteNonQuery(QStringLiteral(
                "insert into Tbl_InExData (ID, ClassID, OcurrAmount, CorrActCode, OcurrDate, Abstract, RecStatus, UserID) "
                "values (%1, '%2', %3, '%4', '%5', '', '', '%6')")
                .arg(id).arg(item).arg(1 + rng.bounded(100000) / 100.0).arg(account).arg(date)
                .arg(QLatin1String(kUsers[account % 3])));
        }
        tx.commit();
    }
};

Ledger& ledger()
{
    // The function-local static builds the ledger once, on the first call, and every benchmark
    // here shares it.
    static Ledger l;
    return l;
}

// The month totals of one account: one read of the month-totals query per
// expense item, as the totals window makes them.
void BM_MonthTotals(benchmark::State& state)
{
    Ledger& l = ledger();
    // 7 % 3 = 1 picks BOB, the owner of account 7, so the query filters on that account's own
    // user. Only an item whose query returns exactly one row adds to the total.
    const QString user = QLatin1String(kUsers[7 % 3]);
    for (auto _ : state) {
        double total = 0;
        for (const QString& code : l.expenseItems) {
            const Recordset rs = l.conn.Execute(
                QStringLiteral("Select Acode,ActID,SDate,Amount from InExtData where UserID='") + user
                + QStringLiteral("' and  acode='") + code + QStringLiteral("' and sdate='2025-06' and actid=7"));
            if (rs.RecordCount() == 1)
                total += rs.at(0, 3).toDouble();
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["items"] = static_cast<double>(l.expenseItems.size());
    state.counters["file_MiB"] = static_cast<double>(QFileInfo(l.db.path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_MonthTotals)->Unit(benchmark::kMillisecond);

// The next record id: the largest ID of the whole table.
void BM_NextRecordId(benchmark::State& state)
{
    Ledger& l = ledger();
    for (auto _ : state) {
        // One more than the result is the next id; on this ledger that is 100001.
        const Recordset rs = l.conn.Execute(QStringLiteral("Select Max(ID) From  Tbl_InExData "));
        benchmark::DoNotOptimize(rs.at(0, 0).toInt64() + 1);
    }
}
BENCHMARK(BM_NextRecordId)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return pellory::bench::RunConsoleBenchmarks(argc, argv);
}
