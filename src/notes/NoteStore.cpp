#include "notes/NoteStore.h"

#include "core/ClsMain.h"
#include "core/Globals.h"
#include "platform/Connection.h"

#include <cmath>

namespace pellory {

namespace {

const QString kLive = QStringLiteral("(RecStatus<>'D' or RecStatus is Null)");

QString flag(bool on)
{
    return on ? QStringLiteral("'Y'") : QStringLiteral("'N'");
}

QString quoted(const QString& typed)
{
    // Line breaks and tabs at the ends are as empty as blanks.
    return u'\'' + ClsMainBase::SingleStrConv(typed.trimmed()) + u'\'';
}

QString dateText(const QDate& date)
{
    return u'\'' + date.toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
}

} // namespace

QString NoteStore::Table(NoteKind kind)
{
    switch (kind) {
    case NoteKind::Memo: return QStringLiteral("PMEMO");
    case NoteKind::Plan: return QStringLiteral("PPLAN");
    case NoteKind::Note: break;
    }
    return QStringLiteral("PNote");
}

std::optional<qint64> NoteStore::ParseSno(const QString& text)
{
    bool ok = false;
    const double n = text.trimmed().toDouble(&ok);
    // Keys are whole numbers well inside what a double holds exactly.
    if (!ok || !std::isfinite(n) || n < 1 || n > 9007199254740992.0 || n != std::floor(n))
        return std::nullopt;
    return static_cast<qint64>(n);
}

QString NoteStore::MonthOf(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")).left(7);
}

QString NoteStore::ListSql(NoteKind kind, bool monthOnly, const QString& month, bool notDoneOnly)
{
    const bool flags = HasFlags(kind);
    const QString dateField = flags ? QStringLiteral("PLANDate") : QStringLiteral("NoteDate");
    QString sql = flags ? QStringLiteral("Select Sno,PLANDate,pRemark,PIsOK,pisAlarm from ")
                        : QStringLiteral("Select Sno,NoteDate,Remark from ");
    sql += Table(kind) + QStringLiteral(" where ") + kLive;
    if (flags && notDoneOnly)
        sql += QStringLiteral(" and PIsOK='N'");
    if (monthOnly)
        sql += QStringLiteral(" and left(") + dateField + QStringLiteral(",7)=") + quoted(month);
    sql += flags ? QStringLiteral(" order by PISOK,PLANDate,Sno") : QStringLiteral(" order by NoteDate,Sno");
    return sql;
}

std::optional<NoteRow> NoteStore::Load(NoteKind kind, qint64 sno)
{
    const QString sql = HasFlags(kind)
        ? QStringLiteral("Select Plandate,PRemark,PIsOK,pISAlarm from ") + Table(kind)
        : QStringLiteral("Select Notedate,Remark from PNote");
    const Recordset rs = DbConnection.Execute(sql + QStringLiteral(" where SNO=") + QString::number(sno) + u' ');
    if (rs.RecordCount() < 1)
        return std::nullopt;
    NoteRow row;
    row.date = ClsMainBase::NulltoStr(rs.at(0, 0));
    row.text = ClsMainBase::NulltoStr(rs.at(0, 1));
    if (HasFlags(kind)) {
        row.isOK = ClsMainBase::NulltoStr(rs.at(0, 2));
        row.isAlarm = ClsMainBase::NulltoStr(rs.at(0, 3));
    }
    return row;
}

qint64 NoteStore::Add(NoteKind kind, const NoteFields& f)
{
    Transaction t(DbConnection);
    const QString time = u'\'' + MainCls().GetServerTime() + u'\'';
    if (HasFlags(kind)) {
        DbConnection.ExecuteNonQuery(QStringLiteral("INSERT INTO ") + Table(kind)
                                     + QStringLiteral(" (PlanDate,PRemark,PIsOK,PisAlarm,CreateTime) VALUES(")
                                     + dateText(f.date) + u',' + quoted(f.text) + u',' + flag(f.done) + u','
                                     + flag(f.remind) + u',' + time + u')');
    } else {
        DbConnection.ExecuteNonQuery(QStringLiteral("INSERT INTO PNOTE (NoteDate,Remark,CreateTime) VALUES(")
                                     + dateText(f.date) + u',' + quoted(f.text) + u',' + time + u')');
    }
    const qint64 sno = DbConnection.LastInsertId();
    t.commit();
    return sno;
}

bool NoteStore::Update(NoteKind kind, qint64 sno, const NoteFields& f)
{
    Transaction t(DbConnection);
    const QString time = u'\'' + MainCls().GetServerTime() + u'\'';
    QString sql;
    if (HasFlags(kind)) {
        sql = QStringLiteral("UPDATE ") + Table(kind) + QStringLiteral("  SET PlanDate=") + dateText(f.date)
            + QStringLiteral(",PRemark=") + quoted(f.text) + QStringLiteral(",PIsOK=") + flag(f.done)
            + QStringLiteral(",PisAlarm=") + flag(f.remind);
    } else {
        sql = QStringLiteral("UPDATE PNOTE  SET NoteDate=") + dateText(f.date) + QStringLiteral(",Remark=")
            + quoted(f.text);
    }
    // A row deleted while its window was open stays deleted: writing it back
    // would change a row that no list shows.
    sql += QStringLiteral(",ModifyTime=") + time + QStringLiteral(" where SNO=") + QString::number(sno)
        + QStringLiteral(" and ") + kLive;
    const int changed = DbConnection.ExecuteNonQuery(sql);
    t.commit();
    return changed > 0;
}

void NoteStore::Delete(NoteKind kind, qint64 sno)
{
    Transaction t(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral("Update ") + Table(kind) + QStringLiteral(" Set RecStatus='D' where SNO=")
                                 + QString::number(sno) + u' ');
    t.commit();
}

} // namespace pellory
