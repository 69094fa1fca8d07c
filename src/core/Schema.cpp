#include "core/Schema.h"

#include "platform/Connection.h"

#include <QFile>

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

} // namespace pellory::schema
