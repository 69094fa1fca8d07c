#pragma once
// The check and repair of the database file.
//
// A file is intact only when every page in use passes its MAC and the
// engine's check finds nothing wrong: the engine alone reads an all-zero
// page back as zeros without a word. A damaged file is rebuilt into a new
// keyed file beside it from what its pages still hold (see PageSalvage):
// the schema as the file records it, or as the program writes it where the
// file's schema pages are lost, then every table's rows exactly as stored,
// then the indexes and views. The new file must pass the check and hold
// every row that was read before it takes the database's name; the damaged
// file is kept beside it byte for byte. The delivered users and groups the
// programs cannot run without are put back where they were lost; a lost
// data version is never invented.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace pellory::backuptool {

struct TableRows {
    QString table;
    qint64 kept = 0;
    // Rows that could not be read; -1 when the damage hides how many.
    qint64 lost = 0;
    // Delivered rows put back in place of lost ones.
    qint64 putBack = 0;
};

struct RepairResult {
    enum Kind {
        Intact,          // the check found nothing wrong; nothing written
        Repaired,        // rebuilt; the damaged file is kept at keptPath
        Missing,         // no database file
        Unopenable,      // no page opens with the key (not this system's file): untouched
        Busy,            // another program holds the file
        ProgramRunning,  // damaged, but the main or update program runs: untouched
        Failed,          // the rebuilt file did not pass; the file is untouched
        Unusable,        // the data version is lost: the original stays the file to use
        Refused,         // empty, or the user may not read it: untouched (detail says why)
    };
    Kind kind = Failed;
    QString detail;    // the engine's text of what went wrong
    QString keptPath;  // Repaired: where the damaged file now is
    std::vector<TableRows> tables;  // Repaired: every table, in schema order
    QStringList putBack;            // Repaired: the delivered rows put back, described
    QStringList lostSignIns;        // Repaired: the sign-in ids of the users lost
    bool signInsUnknown = false;    // Repaired: users were lost, their ids cannot be read

    qint64 totalLost() const;
    bool lostUnknown() const;
};

RepairResult RepairDb(const QString& dbPath, const QDateTime& now);

// The text the backup tool shows for a result.
QString RepairMessage(const RepairResult& result);

} // namespace pellory::backuptool
