#pragma once
// The start of every ledger benchmark: a new delivered database in a
// temporary folder, opened on a connection, with 20 accounts over three
// users (account a belongs to kUsers[a % 3]). Each benchmark adds its records,
// or uses the one shared ledger of its size below.
#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/Schema.h"
#include "platform/Connection.h"
#include "platform/SqlDialect.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <vector>

namespace pellory::bench {

inline const char* const kUsers[] = {"ALICE", "BOB", "CAROL"};
inline constexpr int kAccounts = 20;

struct BenchDatabase {
    QTemporaryDir dir;
    QString path;

    explicit BenchDatabase(Connection& conn, const QString& openedOn = QStringLiteral("2024-01-01"))
    {
        path = dir.path() + QStringLiteral("/Money.DLL");
        schema::createDatabase(path);
        conn.Close();
        conn.Open(schema::connStringFor(path));
        Transaction tx(conn);
        for (int a = 1; a <= kAccounts; ++a)
            conn.ExecuteNonQuery(QStringLiteral(
                "insert into AccountInfo (ID, AName, AccountType, Bank, Account, Bill, sDate, Person, Msum, Remark, UserID) "
                "values (%1, '账户%1', '0101', '1001', '62220000%1', '2001', '%2', '某人', 0, '', '%3')")
                .arg(a).arg(openedOn, QLatin1String(kUsers[a % 3])));
        tx.commit();
    }

    // Several fixtures share the one program connection: each benchmark
    // points it back at its own file before it runs.
    void attach(Connection& conn) const
    {
        if (conn.IsOpen() && conn.FilePath() == path)
            return;
        conn.Close();
        conn.Open(schema::connStringFor(path));
    }
};

// Writes a ledger's records over the accounts of BenchDatabase, as a ledger
// grows when records are entered day by day over three years (2022 to
// 2024): every item but 9001 spread over items and accounts, the even rows
// up to evenOnBig on bigAccount (the owner follows the account), then the
// itemRows records of item 9001 on bigAccount in itemMonth, entered last.
inline void GenerateLedger(Connection& db, int records, int evenOnBig, qint32 bigAccount, int itemRows,
                           const QString& itemMonth, const QString& user)
{
    Transaction tx(db);
    // A large ledger makes its indexes again after the rows are in: sorting
    // the keys once is far quicker than inserting them one by one.
    const bool rebuild = records > 200000;
    Recordset indexes;
    if (rebuild) {
        indexes = db.Execute(QStringLiteral("select name, sql from sqlite_master where type='index' "
                                            "and tbl_name='Tbl_InExData' and sql is not null"));
        for (int r = 0; r < indexes.RecordCount(); ++r)
            db.ExecuteNonQuery(QStringLiteral("DROP INDEX ") + indexes.at(r, 0).toString());
    }
    db.ExecuteNonQuery(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
            "r(i, a) AS (SELECT i, CASE WHEN i % 2 = 0 AND i <= %2 THEN %3 "
            "  WHEN 1 + (i / 2) % 20 = %3 THEN 6 ELSE 1 + (i / 2) % 20 END FROM n) "
            "INSERT INTO Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,RecStatus,UserID) "
            // (no printf('%02d') here: QString::arg would read "%02" as a marker)
            "SELECT i, CASE WHEN i % 4 = 0 THEN '80' || substr('0' || (i % 12 + 1), -2) "
            "  ELSE '90' || substr('0' || (i % 14 + 2), -2) END, "
            "1 + (i * 7919 % 100000) / 100.0, a, date('2022-01-01', '+' || ((i - 1) * 1095 / %1) || ' days'), "
            "CASE i % 4 WHEN 0 THEN '' WHEN 1 THEN '超市购物 日用品' WHEN 2 THEN '地铁' ELSE '朋友聚餐 AA' END, '', "
            "CASE a % 3 WHEN 0 THEN 'ALICE' WHEN 1 THEN 'BOB' ELSE 'CAROL' END FROM r")
            .arg(records - itemRows)
            .arg(evenOnBig)
            .arg(bigAccount));
    db.ExecuteNonQuery(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,RecStatus,UserID) "
            "SELECT %2 + i, '9001', 5 + i % 50, %3, date('%4-01', '+' || (i % 30) || ' days'), '午饭', '', '%5' FROM n")
            .arg(itemRows)
            .arg(records - itemRows)
            .arg(bigAccount)
            .arg(itemMonth, user));
    for (int r = 0; r < indexes.RecordCount(); ++r)
        db.ExecuteNonQuery(indexes.at(r, 1).toString());
    tx.commit();
    db.ExecuteNonQuery(QStringLiteral("ANALYZE"));
}

// The ledger of 100,000 records over 20 accounts, 3 users and three years
// (2022 to 2024), shared by every benchmark of that size. ALICE's account 3
// is the one people look at whole: it holds half of all records, among them
// the 2,000 records of item 9001 in June 2024; no other record is of 9001.
struct HundredThousandLedger {
    static constexpr int kRecords = 100000;
    static constexpr qint32 kBigAccount = 3;
    static constexpr int kBigAccountRecords = 50000;
    static constexpr int kItemRows = 2000;   // of item 9001 on account 3 in kItemMonth
    static constexpr int kEvenOnBigAccount = 96000;   // even rows up to here go to account 3
    static inline const QString kUser = QStringLiteral("ALICE");
    static inline const QString kItemMonth = QStringLiteral("2024-06");

    BenchDatabase base{DbConnection, QStringLiteral("2022-01-01")};

    HundredThousandLedger()
    {
        GenerateLedger(DbConnection, kRecords, kEvenOnBigAccount, kBigAccount, kItemRows, kItemMonth, kUser);
    }

    static HundredThousandLedger& get()
    {
        static HundredThousandLedger l;
        return l;
    }
};

// The same ledger grown to 1,000,000 records: account 3 holds 501,000 of
// them. Making it takes a while, so the file is kept in the temporary folder
// between runs, under a name that changes with the schema and this shape;
// each run works on a copy.
struct MillionLedger {
    static constexpr int kRecords = 1000000;
    static constexpr qint32 kBigAccount = 3;
    static constexpr int kBigAccountRecords = 501000;
    static constexpr int kItemRows = 2000;
    static constexpr int kEvenOnBigAccount = 998000;
    static inline const QString kUser = QStringLiteral("ALICE");
    static inline const QString kItemMonth = QStringLiteral("2024-06");

    BenchDatabase base{DbConnection, QStringLiteral("2022-01-01")};
    bool fromCache = false;

    MillionLedger()
    {
        const QByteArray shape = (schema::schemaSql() + schema::deliveredSql()).toUtf8()
            + QByteArray::number(kRecords) + QByteArray::number(kEvenOnBigAccount) + "v1";
        const QString cached = QDir::tempPath() + QStringLiteral("/pellory-bench-ledger-1m-")
            + QString::fromLatin1(QCryptographicHash::hash(shape, QCryptographicHash::Sha1).toHex().left(16))
            + QStringLiteral(".dll");
        DbConnection.Close();
        if (QFile::exists(cached)) {
            QFile::remove(base.path);
            fromCache = QFile::copy(cached, base.path);
        }
        DbConnection.Open(schema::connStringFor(base.path));
        if (fromCache)
            return;
        GenerateLedger(DbConnection, kRecords, kEvenOnBigAccount, kBigAccount, kItemRows, kItemMonth, kUser);
        DbConnection.Close();
        const QString part = cached + QStringLiteral(".part");
        QFile::remove(part);
        if (QFile::copy(base.path, part))
            QFile::rename(part, cached);
        DbConnection.Open(schema::connStringFor(base.path));
    }

    static MillionLedger& get()
    {
        static MillionLedger l;
        return l;
    }
};

// A benchmark on one of the shared ledgers, as its user; the connection and
// the login go back to what the other benchmarks use only as far as the
// login (each fixture attaches its own file before it runs).
template <class L>
class OnLedger {
public:
    OnLedger() : previousLogin_(MainCls().PubLoginID())
    {
        L::get().base.attach(DbConnection);
        MainCls().PubLoginID(L::kUser);
    }
    ~OnLedger() { MainCls().PubLoginID(previousLogin_); }
    OnLedger(const OnLedger&) = delete;
    OnLedger& operator=(const OnLedger&) = delete;

private:
    QString previousLogin_;
};

using OnHundredThousandLedger = OnLedger<HundredThousandLedger>;

// The floor of a window: its statement on the program's keyed connection
// with nothing but the engine, every row stepped and every column read by
// its type. The text is the engine's (as the connection rewrites it), made
// once by the caller with EngineText, so the floor times the statement only.
inline QByteArray EngineText(const QString& sql)
{
    return sqldialect::rewrite(sql).toUtf8();
}

// values are bound to the statement's "?" marks in order.
inline qint64 StepAll(const QByteArray& engineText, const Connection::Params& values = {})
{
    sqlite3* db = DbConnection.handle();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, engineText.constData(), static_cast<int>(engineText.size()), &stmt, nullptr)
        != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        const Value& v = values[static_cast<std::size_t>(i)];
        if (v.type() == Value::Type::Integer)
            sqlite3_bind_int64(stmt, i + 1, v.toInt64());
        else if (v.type() == Value::Type::Real)
            sqlite3_bind_double(stmt, i + 1, v.toDouble());
        else if (v.type() == Value::Type::Text)
            sqlite3_bind_text(stmt, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    const int cols = sqlite3_column_count(stmt);
    qint64 rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt, c)); break;
            case SQLITE_NULL: break;
            default:
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, c));
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    return rows;
}

// A line of /proc/self/status ("VmRSS", "VmHWM") in KiB; -1 when unreadable.
inline long StatusKiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The main() of the benchmarks that need no windows: a console application,
// then what the command line names.
inline int RunConsoleBenchmarks(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace pellory::bench
