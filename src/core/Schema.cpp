/*
 * Keeps the schema and delivered-row scripts and builds a new database file from them in one
 * transaction, removing the file when any step fails. It also keeps an open file's views in step
 * with the schema. The expected views come from running the schema script once in a throwaway
 * in-memory database. updateViews compares them with the file's catalogue and rebuilds every view
 * only when one of them differs.
 */
#include "core/Schema.h"

#include "platform/Connection.h"

#include <QHash>
#include <algorithm>

#include <QFile>
#include <sqlite3.h>

#include <utility>
#include <vector>

namespace pellory::schema {

extern const char* const kSchemaSql;
extern const char* const kDeliveredSql;

QString schemaSql()
{
    return QString::fromUtf8(kSchemaSql);
}

QString deliveredSql()
{
    return QString::fromUtf8(kDeliveredSql);
}

QString connStringFor(const QString& path)
{
    return Connection::MakeConnString(path, QString::fromLatin1(kDbPassword));
}

void createDatabase(const QString& path, bool withDeliveredRows)
{
    Connection conn;
    conn.Create(connStringFor(path));
    try {
        Transaction tx(conn);
        conn.ExecuteScript(schemaSql());
        if (withDeliveredRows)
            conn.ExecuteScript(deliveredSql());
        tx.commit();
    } catch (...) {
        conn.Close();
        // A half-made file must not pass for a database later.
        QFile::remove(path);
        throw;
    }
    conn.Close();
}

namespace {

// The views as the engine keeps them in a new file: the schema run in a
// database of its own in memory, then read back from its catalogue.
const std::vector<std::pair<QString, QString>>& currentViews()
{
    // Built once, on the first call, and kept for the process. If opening, running the schema or
    // preparing the query fails, the list stays empty, and std::all_of over an empty list makes
    // updateViews treat every file as already matching and return 0.
    static const std::vector<std::pair<QString, QString>> views = [] {
        std::vector<std::pair<QString, QString>> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open(":memory:", &db) == SQLITE_OK
            && sqlite3_exec(db, kSchemaSql, nullptr, nullptr, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type='view' ORDER BY rowid", -1, &st,
                                   nullptr)
                == SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW)
                    rows.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                                      QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return rows;
    }();
    return views;
}

} // namespace

int updateViews(Connection& conn)
{
    // Names are lower-cased as keys because SQLite matches view names without regard to case. The
    // stored SQL text, though, must match exactly.
    const auto stored = [&conn] {
        QHash<QString, QString> byName;
        const Recordset rs = conn.Execute(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='view'"), {});
        for (int r = 0; r < rs.RecordCount(); ++r)
            byName.insert(rs.at(r, 0).toString().toLower(), rs.at(r, 1).toString());
        return byName;
    };
    const std::vector<std::pair<QString, QString>>& views = currentViews();
    QHash<QString, QString> before = stored();
    const bool allMatch = std::all_of(views.begin(), views.end(), [&before](const auto& v) {
        return before.value(v.first.toLower()) == v.second;
    });
    if (allMatch)
        return 0;
    // One view reads another (VDebtRemain reads VDebtInfo): every view goes
    // and comes back in the order a new file makes them.
    Transaction tx(conn);
    // The catalogue is read again once the transaction is open, so the count compares against the
    // definitions that are about to be dropped.
    before = stored();
    int replaced = 0;
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        conn.ExecuteNonQuery(QStringLiteral("DROP VIEW IF EXISTS \"%1\"").arg(it->first), {});
    for (const auto& [name, sql] : views) {
        conn.ExecuteNonQuery(sql, {});
        // Every view is dropped and recreated, but one whose text already matched is not counted.
        // With three views and one changed, all three are rebuilt and the result is 1.
        if (before.value(name.toLower()) != sql)
            ++replaced;
    }
    tx.commit();
    return replaced;
}

} // namespace pellory::schema
