#include "ledger/RecordListStore.h"

#include "core/ClsMain.h"
#include "core/SqlPieces.h"
#include "platform/Amount.h"

namespace pellory::recordlist {

namespace {

QString quoted(const QString& text)
{
    return u'\'' + MainCls().SingleStrConv(text) + u'\'';
}

QString dateText(const QDate& date)
{
    return u'\'' + DateText(date) + u'\'';
}

} // namespace

QString LikeLiteral(const QString& text)
{
    QString out;
    const QString trimmed = Trim(text);
    out.reserve(trimmed.size() + 8);
    for (const QChar c : trimmed) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return MainCls().SingleStrConv(out);
}

QString Sql(const RecordFilter& f)
{
    QString sql = QStringLiteral(
        "SELECT Tbl_InExData.id, act.aname, Tbl_InExData.OcurrAmount, AccountInfo.AName,"
        " Tbl_InExData.OcurrDate, Tbl_InExData.Abstract"
        " FROM (Tbl_InExData LEFT JOIN act ON Tbl_InExData.ClassID = act.acode)"
        " LEFT JOIN AccountInfo ON Tbl_InExData.CorrActCode = AccountInfo.ID"
        " where ");
    // A record without a status is as live as one with an empty status.
    sql += LiveRecord(QStringLiteral("AccountInfo")) + QStringLiteral(" and ") + LiveRecord(QStringLiteral("act"))
        + QStringLiteral(" and ") + LiveRecord(QStringLiteral("Tbl_InExData")) + QStringLiteral(" and Tbl_InExData.UserID=");
    sql += quoted(f.login);
    // The engine does not carry a condition on a LEFT JOINed table back to
    // the records' own columns, so each one is named on Tbl_InExData too:
    // that is what lets one account's or one item's records come from an
    // index instead of a walk over every record of the user.
    if (f.account) {
        const QString id = QString::number(*f.account);
        sql += QStringLiteral(" and AccountInfo.ID=") + id + QStringLiteral(" and Tbl_InExData.CorrActCode=") + id;
    }
    if (!f.itemCode.isEmpty()) {
        const QString code = quoted(f.itemCode);
        sql += QStringLiteral(" and Act.Acode=") + code + QStringLiteral(" and Tbl_InExData.ClassID=") + code;
    }
    sql += QStringLiteral(" and Tbl_InExData.OcurrDate>=") + dateText(f.begin)
        + QStringLiteral(" and Tbl_InExData.OcurrDate<=") + dateText(f.end)
        + QStringLiteral(" and Tbl_InExData.Abstract like '%") + LikeLiteral(f.remark)
        + QStringLiteral("%' escape '\\'");
    if (!f.kindGroup.isEmpty())
        sql += QStringLiteral(" and Left(Tbl_InExData.ClassID,2)=") + quoted(f.kindGroup);
    // The record id last: records alike in everything else keep one order
    // from one query to the next.
    sql += QStringLiteral(" Order by act.aname,AccountInfo.AName,Tbl_InExData.OcurrDate,Tbl_InExData.id");
    return sql;
}

QString AccountsSql(const QString& login)
{
    return QStringLiteral("select id,aname from accountinfo Where ") + LiveRecord() + QStringLiteral(" and UserID=")
        + quoted(login) + QStringLiteral(" order by id");
}

QString ItemsSql(const QString& group)
{
    const QString groups = group.isEmpty()
        ? QStringLiteral("(left(acode,2)='80' or left(acode,2)='90')")
        : QStringLiteral("left(acode,2)=") + quoted(group);
    return QStringLiteral("SELECT acode,aname FROM act where ") + groups
        + QStringLiteral(" and ") + LiveRecord() + QStringLiteral(" order by acode");
}

QString RangeAmountsSql(const QString& login, const QString& group, const QDate& begin, const QDate& end,
                        std::optional<qint64> account)
{
    QString sql = QStringLiteral("Select Acode,sum(") + SqlCents(QStringLiteral("Amount"))
        + QStringLiteral(") from InExData where left(acode,2)=") + quoted(group)
        + QStringLiteral(" and sdate>=") + dateText(begin) + QStringLiteral(" and sdate<=") + dateText(end);
    if (account)
        sql += QStringLiteral(" and actid=") + QString::number(*account);
    else
        sql += QStringLiteral(" and IsSum<>'N'");
    return sql + QStringLiteral(" and UserID=") + quoted(login) + QStringLiteral(" group by Acode");
}

} // namespace pellory::recordlist
