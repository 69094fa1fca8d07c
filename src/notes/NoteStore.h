#pragma once
// The statements behind the personal notes: memos (PMEMO), plans (PPLAN) and
// diary notes (PNote). Memos and plans share their columns; notes have no
// done and reminder flags. Every user sees and changes the same rows.
// Deletion is soft: a deleted row keeps RecStatus 'D' and shows nowhere.
#include "platform/Recordset.h"

#include <QDate>
#include <QString>

#include <optional>

namespace pellory {

enum class NoteKind { Memo, Plan, Note };

// What an entry window saves, as the user typed and chose it.
struct NoteFields {
    QDate date;
    QString text;          // stored as given: the window trims what the user typed
    bool done = false;     // memo and plan only
    bool remind = false;   // memo and plan only
};

// One row as the entry window reads it back (Null reads as "").
struct NoteRow {
    QString date;
    QString text;
    QString isOK;
    QString isAlarm;
};

class NoteStore {
public:
    // The grid columns of a list, after the row numbers.
    enum ListColumn { ColSno = 1, ColDate = 2, ColText = 3, ColIsOK = 4, ColIsAlarm = 5 };

    static QString Table(NoteKind kind);
    // Whether rows of this kind carry the done and reminder flags.
    static bool HasFlags(NoteKind kind) { return kind != NoteKind::Note; }

    // A key as a list cell ("12.00") or an opener gives it; nullopt for
    // anything that is not a whole positive number.
    static std::optional<qint64> ParseSno(const QString& text);
    // "YYYY-MM" of a date: what the month filters compare.
    static QString MonthOf(const QDate& date);

    // The list: live rows, of the month ("YYYY-MM") when monthOnly, only rows
    // not done when notDoneOnly (memo and plan). Memos and plans come not done
    // first, then by date; notes by date; the key settles ties.
    static Recordset List(NoteKind kind, bool monthOnly, const QString& month, bool notDoneOnly);

    // How many live rows of a memo or plan list are not done and have the
    // reminder set, of every user: what the main window's reminder shows.
    static int RemindersDue(NoteKind kind);

    // One row by its key, deleted or not; nullopt when there is none.
    static std::optional<NoteRow> Load(NoteKind kind, qint64 sno);
    // Adds a row stamped with the database's time; returns its key.
    static qint64 Add(NoteKind kind, const NoteFields& fields);
    // Writes a live row back and stamps its change time. False when no live
    // row has the key (it was deleted meanwhile): nothing is written then.
    static bool Update(NoteKind kind, qint64 sno, const NoteFields& fields);
    // Marks the row deleted.
    static void Delete(NoteKind kind, qint64 sno);
};

} // namespace pellory
