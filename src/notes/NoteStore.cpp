/*
 * Builds and runs the SQL behind the personal-notes lists on the shared DbConnection, choosing
 * table and columns by kind: memos and plans read PLANDate, pRemark, PIsOK and pisAlarm, notes
 * read NoteDate and Remark. List and RemindersDue add LiveRecord so soft-deleted rows drop out,
 * while Load reads by key alone. Add, Update and Delete each run inside a Transaction and commit
 * only after their statement; a statement that throws skips the commit. Typed values always go as
 * bound parameters; only table and fixed column names are spliced into the text.
 */
#include "notes/NoteStore.h"

#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/SqlPieces.h"
#include "platform/Connection.h"

#include <cmath>

namespace pellory {

namespace {

// Flags are stored as the letters 'Y' and 'N', the same letters the PIsOK and pisalarm filters in
// List and RemindersDue compare against.
QString flag(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

} // namespace

QString NoteStore::Table(NoteKind kind)
{
    switch (kind) {
    case NoteKind::Memo: return QStringLiteral("PMEMO");
    case NoteKind::Plan: return QStringLiteral("PPLAN");
    case NoteKind::Note: break;
    }
    // Note, and any value outside the three kinds, falls out of the switch to PNote.
    return QStringLiteral("PNote");
}

std::optional<qint64> NoteStore::ParseSno(const QString& text)
{
    bool ok = false;
    // Read as a double so that a grid cell such as "12.00" parses: " 12.00 " gives 12, while
    // "12.5", "0", "-3" and "abc" all give nullopt.
    const double n = text.trimmed().toDouble(&ok);
    // Keys are whole numbers well inside what a double holds exactly.
    if (!ok || !std::isfinite(n) || n < 1 || n > 9007199254740992.0 || n != std::floor(n))
        return std::nullopt;
    return static_cast<qint64>(n);
}

QString NoteStore::MonthOf(const QDate& date)
{
    // List compares left(date,7) of the stored text with this, so it matches only while stored
    // dates are written in DateText's form.
    return DateText(date).left(7);
}

Recordset NoteStore::List(NoteKind kind, bool monthOnly, const QString& month, bool notDoneOnly)
{
    const bool flags = HasFlags(kind);
    const QString dateField = flags ? QStringLiteral("PLANDate") : QStringLiteral("NoteDate");
    QString sql = flags ? QStringLiteral("Select Sno,PLANDate,pRemark,PIsOK,pisAlarm from ")
                        : QStringLiteral("Select Sno,NoteDate,Remark from ");
    sql += Table(kind) + QStringLiteral(" where ") + LiveRecord();
    // Notes have no PIsOK column, so notDoneOnly is ignored for them.
    if (flags && notDoneOnly)
        sql += QStringLiteral(" and PIsOK='N'");
    Connection::Params params;
    if (monthOnly) {
        sql += QStringLiteral(" and left(") + dateField + QStringLiteral(",7)=?");
        // The month is bound rather than spliced, so the text of the picker never enters the
        // statement.
        params.emplace_back(month);
    }
    // PISOK sorts 'N' before 'Y', which puts not-done rows first; Sno settles rows of the same
    // date.
    sql += flags ? QStringLiteral(" order by PISOK,PLANDate,Sno") : QStringLiteral(" order by NoteDate,Sno");
    return DbConnection.Execute(sql, params);
}

int NoteStore::RemindersDue(NoteKind kind)
{
    if (!HasFlags(kind))
        return 0;
    const Recordset rs = DbConnection.Execute(QStringLiteral("Select count(*) from ") + Table(kind)
                                              + QStringLiteral(" where PISOK='N' and pisalarm='Y' and ") + LiveRecord());
    // count(*) always returns exactly one row, so cell (0,0) exists even when nothing is due.
    return static_cast<int>(rs.at(0, 0).toInt64());
}

std::optional<NoteRow> NoteStore::Load(NoteKind kind, qint64 sno)
{
    // No LiveRecord here: a deleted row still loads, so an open entry window can read back a row
    // removed meanwhile.
    const QString sql = HasFlags(kind)
        ? QStringLiteral("Select Plandate,PRemark,PIsOK,pISAlarm from ") + Table(kind)
        : QStringLiteral("Select Notedate,Remark from PNote");
    const Recordset rs = DbConnection.Execute(sql + QStringLiteral(" where SNO=?"), {sno});
    // No row with that key at all gives nullopt.
    if (rs.RecordCount() < 1)
        return std::nullopt;
    NoteRow row;
    row.date = ClsMainBase::NulltoStr(rs.at(0, 0));
    row.text = ClsMainBase::NulltoStr(rs.at(0, 1));
    // For notes isOK and isAlarm stay empty strings.
    if (HasFlags(kind)) {
        row.isOK = ClsMainBase::NulltoStr(rs.at(0, 2));
        row.isAlarm = ClsMainBase::NulltoStr(rs.at(0, 3));
    }
    return row;
}

qint64 NoteStore::Add(NoteKind kind, const NoteFields& f)
{
    Transaction t(DbConnection);
    const QString time = MainCls().GetServerTime();
    if (HasFlags(kind)) {
        DbConnection.ExecuteNonQuery(QStringLiteral("INSERT INTO ") + Table(kind)
                                         + QStringLiteral(" (PlanDate,PRemark,PIsOK,PisAlarm,CreateTime) VALUES(?,?,?,?,?)"),
                                     {DateText(f.date), f.text, flag(f.done), flag(f.remind), time});
    } else {
        DbConnection.ExecuteNonQuery(QStringLiteral("INSERT INTO PNOTE (NoteDate,Remark,CreateTime) VALUES(?,?,?)"),
                                     {DateText(f.date), f.text, time});
    }
    // Read before the commit on the same connection, so it is the key of the row just inserted.
    const qint64 sno = DbConnection.LastInsertId();
    t.commit();
    return sno;
}

bool NoteStore::Update(NoteKind kind, qint64 sno, const NoteFields& f)
{
    Transaction t(DbConnection);
    const QString time = MainCls().GetServerTime();
    // A row deleted while its window was open stays deleted: writing it back
    // would change a row that no list shows.
    const QString where = QStringLiteral(",ModifyTime=? where SNO=? and ") + LiveRecord();
    // ExecuteNonQuery returns the engine's change count: 0 when the key is missing or the row is
    // marked 'D'.
    const int changed = HasFlags(kind)
        ? DbConnection.ExecuteNonQuery(QStringLiteral("UPDATE ") + Table(kind)
                                           + QStringLiteral(" SET PlanDate=?,PRemark=?,PIsOK=?,PisAlarm=?") + where,
                                       {DateText(f.date), f.text, flag(f.done), flag(f.remind), time, sno})
        : DbConnection.ExecuteNonQuery(QStringLiteral("UPDATE PNOTE SET NoteDate=?,Remark=?") + where,
                                       {DateText(f.date), f.text, time, sno});
    // The transaction is committed even when nothing changed, so it never stays open.
    t.commit();
    return changed > 0;
}

void NoteStore::Delete(NoteKind kind, qint64 sno)
{
    Transaction t(DbConnection);
    // No LiveRecord check and no ModifyTime stamp: deleting a row already marked 'D' just writes
    // 'D' again.
    DbConnection.ExecuteNonQuery(QStringLiteral("Update ") + Table(kind) + QStringLiteral(" Set RecStatus='D' where SNO=?"),
                                 {sno});
    t.commit();
}

} // namespace pellory
