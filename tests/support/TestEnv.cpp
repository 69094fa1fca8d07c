/*
 * Sets up each test's private world on the process-wide DbConnection, ConnString and DbFilePath.
 * Environment variables point the program's home and XDG folders into the temporary folder, then
 * the schema is created and the shared connection is opened on it. The destructor closes that
 * connection.
 */
#include "support/TestEnv.h"

#include "core/Globals.h"
#include "core/Schema.h"

#include <QDir>
#include <cstdlib>

namespace pellory::test {

TestEnv::TestEnv(bool withDatabase, bool withDeliveredRows)
{
    const QByteArray root = dir_.path().toUtf8();
    setenv("PELLORY_HOME", (root + "/win").constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    QDir().mkpath(systemDir());
    // Drops any connection still open on another test's file before this test creates or opens its
    // own.
    DbConnection.Close();
    if (withDatabase) {
        schema::createDatabase(dbPath(), withDeliveredRows);
        DbConnection.Open(connString());
        ConnString = connString();
        DbFilePath = dbPath();
    }
}

TestEnv::~TestEnv()
{
    DbConnection.Close();
}

Connection& TestEnv::db()
{
    return DbConnection;
}

QString TestEnv::systemDir() const
{
    return dir_.path() + QStringLiteral("/win/system");
}

QString TestEnv::dbPath() const
{
    return systemDir() + u'/' + QLatin1String(schema::kDbFileName);
}

QString TestEnv::connString() const
{
    return schema::connStringFor(dbPath());
}

void TestEnv::exec(const QString& sql)
{
    try {
        DbConnection.ExecuteNonQuery(sql);
    } catch (const DbError& e) {
        ADD_FAILURE() << "SQL failed: " << e.description().toStdString() << "\n" << sql.toStdString();
    }
}

QString TestEnv::scalar(const QString& sql)
{
    const Recordset rs = DbConnection.Execute(sql);
    // Gives empty text when the query returns no rows.
    return rs.RecordCount() > 0 ? rs.at(0, 0).toString() : QString();
}

} // namespace pellory::test
