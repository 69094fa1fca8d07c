#pragma once
// Putting a backup file in place of the database file.
//
// Only a file that opens with the database key, passes the engine's
// integrity check and holds every table of the system is accepted. The
// backup is first copied beside the database under a temporary name and
// checked there; only then is it renamed over the database in one step, so
// the database is either the old file or the whole backup, never a part. The
// replaced file stays beside it under a time-stamped name, with its leftover
// journal if it had one (a journal left beside the new file would otherwise
// be played into it at the next open).
#include <QDateTime>
#include <QString>

#include <functional>

namespace pellory::backuptool {

struct RestoreResult {
    enum Kind {
        Restored,        // the backup is now the database
        Refused,         // the file is not a usable backup; nothing changed
        CopyFailed,      // the copy failed or was cancelled; nothing changed
        ProgramRunning,  // the main or the update program runs; nothing changed
        ReplaceFailed,   // the file system refused the rename; nothing changed
    };
    Kind kind = Refused;
    QString reason;    // what is wrong with the file, for Refused and ReplaceFailed
    QString keptPath;  // where the replaced database now is ("" when there was none)
};

// Copies source to target (a file) and says whether the whole copy is there.
using CopyFile = std::function<bool(const QString& source, const QString& target)>;

// Why the file at path cannot stand in for the database; "" when it can.
// The file is only read.
QString WhyNotADatabase(const QString& path);

// The tables every database of the system has.
QStringList SystemTables();

RestoreResult RestoreDatabase(const QString& backupPath, const QString& dbPath, const CopyFile& copy,
                              const QDateTime& now);

// Removes the work files ("restoring-", "repairing-" and their journals)
// that restores and repairs killed half-way left beside the database file,
// when neither program nor another such run holds the file. The kept
// "replaced-" and "damaged-" copies stay. Returns how many files went.
int RemoveDeadWorkFiles(const QString& dbPath);

// A free name beside path: path + "." + what + "-" + time stamp, with a
// counter when that is taken.
QString KeptName(const QString& path, const QString& what, const QDateTime& now);

// Renames from over to in one step and makes the rename last (the folder is
// synced). False when the file system refuses.
bool ReplaceFile(const QString& from, const QString& to);
// Keeps the file at path also under kept (a second name for the same file,
// or a copy where the file system has no such names).
bool KeepFile(const QString& path, const QString& kept);
// Makes the file's content last.
void SyncFile(const QString& path);

} // namespace pellory::backuptool
