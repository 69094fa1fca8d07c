#pragma once
// The check and repair of the database file.
//
// The file is opened with its key (without it every keyed file looks
// damaged) and checked by the engine. A file that checks "ok" is left as it
// is. A damaged file is rebuilt into a new keyed file beside it: the schema
// as the damaged file records it, then every table row by row in rowid
// order, stepping over the ranges that cannot be read, then, for a damaged
// table, the rows of every intact leaf page its tree no longer reaches, then
// the indexes and views. The new file must pass the check and hold every row that was read
// before it takes the database's name; the damaged file stays beside it.
// A file whose start is damaged cannot be opened even with the key and is
// left untouched.
#include <QDateTime>
#include <QString>

#include <vector>

namespace pellory::backuptool {

struct TableRows {
    QString table;
    qint64 kept = 0;
    // Rows that could not be read; -1 when the damage hides how many.
    qint64 lost = 0;
};

struct RepairResult {
    enum Kind {
        Intact,          // the check found nothing wrong; nothing written
        Repaired,        // rebuilt; the damaged file is kept at keptPath
        Missing,         // no database file
        Unopenable,      // damaged at its start (or not a database): untouched
        Busy,            // another program holds the file
        ProgramRunning,  // damaged, but the main or update program runs: untouched
        Failed,          // the rebuilt file did not pass; the file is untouched
        Unusable,        // users, groups or parameters would come back empty; untouched
    };
    Kind kind = Failed;
    QString detail;    // the engine's text of what went wrong
    QString keptPath;  // Repaired: where the damaged file now is
    std::vector<TableRows> tables;  // Repaired: every table, in schema order

    qint64 totalLost() const;
    bool lostUnknown() const;
};

RepairResult RepairDb(const QString& dbPath, const QDateTime& now);

// The text the backup tool shows for a result.
QString RepairMessage(const RepairResult& result);

} // namespace pellory::backuptool
