#include "core/BackupFile.h"

#include "core/Schema.h"
#include "platform/Connection.h"
#include "platform/DbCause.h"
#include "platform/DbError.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <sqlite3.h>

namespace pellory::backup {

QString TimeStamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString TargetPath(const QString& folder, const QDateTime& when)
{
    QString dir = folder.trimmed();
    if (!dir.isEmpty() && !dir.endsWith(u'/') && QFileInfo(dir).isDir())
        dir += u'/';
    return dir + QStringLiteral("Backup_") + TimeStamp(when) + QStringLiteral(".bak");
}

QString WithSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

bool CopyUnderReadLock(const QString& dbPath, const std::function<bool()>& copy, int busyMs, QString* error,
                       const std::function<void()>& meanwhile)
{
    // Each try waits a moment for the lock; between tries the caller's
    // window gets its turn.
    constexpr int kTryMs = 50;
    Connection conn;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            conn.SetBusyTimeout(std::min(kTryMs, busyMs));
            conn.Open(schema::connStringFor(dbPath));
            // The first read inside the transaction takes the shared lock,
            // which lasts until the commit below: a writer cannot change the
            // file under the copy, and a writer that already holds the file
            // keeps us out.
            conn.ExecuteNonQuery(QStringLiteral("BEGIN"));
            conn.Execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            break;
        } catch (const DbError& e) {
            conn.Close();
            const bool busy = e.number() == SQLITE_BUSY || e.number() == SQLITE_LOCKED;
            if (!busy || waited.elapsed() >= busyMs) {
                if (error)
                    *error = dbFailureText(e);
                return false;
            }
            if (meanwhile)
                meanwhile();
            else
                QThread::msleep(20);
        }
    }
    // Note: the copy reads the file through a descriptor of its own; closing
    // it drops this process's locks on the file, which is harmless here as
    // the copy has been read whole by then.
    const bool ok = copy();
    try {
        conn.ExecuteNonQuery(QStringLiteral("COMMIT"));
    } catch (const DbError&) {
        // Ending a read transaction has nothing to lose.
    }
    conn.Close();
    return ok;
}

} // namespace pellory::backup
