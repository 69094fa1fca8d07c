#pragma once
// The start of every ledger benchmark: a new delivered database in a
// temporary folder, opened on a connection, with 20 accounts over three
// users (account a belongs to kUsers[a % 3]). Each benchmark adds its records.
#include "core/Schema.h"
#include "platform/Connection.h"

#include <QString>
#include <QTemporaryDir>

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

} // namespace pellory::bench
