#include "backuptool/DbRestore.h"

#include "backuptool/KeyedFile.h"
#include "backuptool/ProgramsGuard.h"
#include "platform/DbCause.h"
#include "core/BackupFile.h"
#include "core/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <sqlite3.h>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellory::backuptool {

namespace {

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// A second name rather than a move: the database's name never stops naming
// a whole file.
bool KeepFile(const QString& path, const QString& kept)
{
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) == 0)
        return true;
    if (!QFile::copy(path, kept))
        return false;
    SyncFile(kept);
    return true;
}

QStringList SystemTables()
{
    static const QStringList tables = [] {
        QStringList names;
        static const QRegularExpression create(QStringLiteral("CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?[\"\\[]?(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        auto it = create.globalMatch(schema::schemaSql());
        while (it.hasNext())
            names << it.next().captured(1);
        return names;
    }();
    return tables;
}

QString WhyNotADatabase(const QString& path)
{
    // The engine takes an empty file for an empty database: one sentence
    // says more than the list of every table it lacks.
    if (QFileInfo(path).size() == 0)
        return QStringLiteral("所选文件是空的（0 字节），不是本系统的数据文件。");
    KeyedFile file;
    if (!file.open(path, KeyedFile::Mode::ReadOnly)) {
        // The key opened its first page, but the file is cut short or its
        // pages are broken: this system's file, damaged.
        if ((file.errorNumber() & 0xff) == SQLITE_CORRUPT)
            return QStringLiteral("所选文件已损坏（%1）。").arg(file.errorText());
        return QStringLiteral("所选文件不是本系统的数据文件（无法用数据库密码打开：%1）。").arg(file.errorText());
    }
    QString problem;
    if (!file.integrityOk(&problem))
        return QStringLiteral("所选文件已损坏（%1）。").arg(problem);
    const std::optional<QStringList> tables =
        file.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    if (!tables)
        return QStringLiteral("所选文件已损坏（%1）。").arg(file.errorText());
    QStringList missing;
    for (const QString& t : SystemTables())
        if (!tables->contains(t, Qt::CaseInsensitive))
            missing << t;
    if (missing.size() == SystemTables().size())
        return QStringLiteral("所选文件不是本系统的数据文件（其中没有本系统的数据表）。");
    if (!missing.isEmpty())
        return QStringLiteral("所选文件不是本系统的数据文件（缺少数据表：%1）。").arg(missing.join(QStringLiteral("、")));
    return QString();
}

QString KeptName(const QString& path, const QString& what, const QDateTime& now)
{
    const QString base = path + u'.' + what + u'-' + backup::TimeStamp(now);
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral("-journal")); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

void SyncFile(const QString& path)
{
    syncPath(path, O_RDONLY);
}

bool ReplaceFile(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    syncPath(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY);
    return true;
}

int RemoveDeadWorkFiles(const QString& dbPath)
{
    // Every restore and repair holds the programs' locks while its work file
    // exists: when the locks are free, no such run lives.
    ProgramsGuard guard;
    if (!guard.acquire())
        return 0;
    const QFileInfo db(dbPath);
    const QString name = db.fileName();
    const QStringList patterns{name + QStringLiteral(".restoring-*"), name + QStringLiteral(".repairing-*")};
    int removed = 0;
    const QDir folder = db.absoluteDir();
    for (const QString& file : folder.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System))
        if (QFile::remove(folder.filePath(file)))
            ++removed;
    return removed;
}

RestoreResult RestoreDatabase(const QString& backupPath, const QString& dbPath, const CopyFile& copy,
                              const QDateTime& now)
{
    RestoreResult result;
    if (!QFileInfo(backupPath).isFile()) {
        result.reason = QStringLiteral("找不到所选文件。");
        return result;
    }
    if (sameFile(backupPath, dbPath)) {
        result.reason = QStringLiteral("所选文件就是当前的数据文件。");
        return result;
    }
    // From here to the rename neither program may start on the file.
    ProgramsGuard guard;
    if (!guard.acquire()) {
        if (!guard.failure().isEmpty()) {
            // Nothing can be written beside the database: no copy could take
            // its place either.
            result.kind = RestoreResult::ReplaceFailed;
            result.reason = dbCauseSentence(DbCause::Folder) + QStringLiteral("\n(") + guard.failure() + u')';
            return result;
        }
        result.kind = RestoreResult::ProgramRunning;
        return result;
    }

    const QString temp = KeptName(dbPath, QStringLiteral("restoring"), now);
    if (!copy(backupPath, temp)) {
        QFile::remove(temp);
        result.kind = RestoreResult::CopyFailed;
        return result;
    }
    // The copy, not the chosen file, is checked: it is what goes in place.
    result.reason = WhyNotADatabase(temp);
    if (!result.reason.isEmpty()) {
        QFile::remove(temp);
        return result;
    }
    SyncFile(temp);

    const QString journal = dbPath + QStringLiteral("-journal");
    if (QFileInfo::exists(dbPath) || QFileInfo::exists(journal)) {
        result.keptPath = KeptName(dbPath, QStringLiteral("replaced"), now);
        if (QFileInfo::exists(dbPath) && !KeepFile(dbPath, result.keptPath)) {
            QFile::remove(temp);
            result.kind = RestoreResult::ReplaceFailed;
            result.reason = QStringLiteral("无法保留原数据文件。");
            result.keptPath.clear();
            return result;
        }
        // The journal goes with the file it belongs to.
        if (QFileInfo::exists(journal) && !ReplaceFile(journal, result.keptPath + QStringLiteral("-journal"))) {
            QFile::remove(result.keptPath);
            QFile::remove(temp);
            result.kind = RestoreResult::ReplaceFailed;
            result.reason = QStringLiteral("无法移走原数据文件的日志文件。");
            result.keptPath.clear();
            return result;
        }
    }
    if (!ReplaceFile(temp, dbPath)) {
        // The old file stays: it gets its journal back.
        if (!result.keptPath.isEmpty() && QFileInfo::exists(result.keptPath + QStringLiteral("-journal")))
            ReplaceFile(result.keptPath + QStringLiteral("-journal"), journal);
        QFile::remove(temp);
        result.kind = RestoreResult::ReplaceFailed;
        result.reason = QStringLiteral("无法替换数据文件。");
        return result;
    }
    result.kind = RestoreResult::Restored;
    result.reason.clear();
    return result;
}

} // namespace pellory::backuptool
