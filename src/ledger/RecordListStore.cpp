#include "ledger/RecordListStore.h"

#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/SqlPieces.h"
#include "platform/Amount.h"

namespace pellory::recordlist {

QString ContainsPattern(const QString& text)
{
    const QString trimmed = Trim(text);
    QString out;
    out.reserve(trimmed.size() + 8);
    out += u'%';
    for (const QChar c : trimmed) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    out += u'%';
    return out;
}

Statement List(const RecordFilter& f)
{
    Statement st;
    QString& sql = st.sql;
    auto& params = st.params;
    const bool oneItem = !f.itemCode.isEmpty();
    if (f.account) {
        // One account: its name and its being live are one look-up each for
        // the whole list (the engine runs a sub-select that depends on no
        // record once), and the records come from the owner-account-date
        // index instead of a walk over every record of the owner.
        sql = QStringLiteral("SELECT d.ID, i.aname, d.OcurrAmount,"
                             " (SELECT a.AName FROM AccountInfo a WHERE a.ID=?),"
                             " d.OcurrDate, d.Abstract FROM Tbl_InExData d ");
        params.emplace_back(static_cast<std::int64_t>(*f.account));
        if (oneItem) {
            // One item of one account: the owner-account-item-date index
            // gives the records in date and id order, the list's own.
            sql += QStringLiteral("JOIN act i ON i.acode=? AND d.ClassID=i.acode");
            params.emplace_back(f.itemCode);
        } else {
            sql += QStringLiteral("LEFT JOIN act i ON d.ClassID=i.acode");
        }
        sql += QStringLiteral(" WHERE EXISTS (SELECT 1 FROM AccountInfo a WHERE a.ID=? AND ") + LiveRecord(QStringLiteral("a"))
            + u')';
        params.emplace_back(static_cast<std::int64_t>(*f.account));
    } else {
        sql = QStringLiteral("SELECT d.ID, i.aname, d.OcurrAmount, a.AName, d.OcurrDate, d.Abstract"
                             " FROM (Tbl_InExData d LEFT JOIN act i ON d.ClassID=i.acode)"
                             " LEFT JOIN AccountInfo a ON d.CorrActCode=a.ID WHERE ")
            + LiveRecord(QStringLiteral("a"));
        if (oneItem) {
            sql += QStringLiteral(" AND i.acode=?");
            params.emplace_back(f.itemCode);
        }
    }
    // A record without a status is as live as one with an empty status; a
    // record whose item row is missing altogether is listed without a name.
    sql += QStringLiteral(" AND ") + LiveRecord(QStringLiteral("i")) + QStringLiteral(" AND ")
        + LiveRecord(QStringLiteral("d")) + QStringLiteral(" AND d.UserID=?");
    params.emplace_back(f.login);
    if (f.account) {
        sql += QStringLiteral(" AND d.CorrActCode=?");
        params.emplace_back(static_cast<std::int64_t>(*f.account));
    }
    // The item is named on the records too, so that their index can take it.
    if (oneItem) {
        sql += QStringLiteral(" AND d.ClassID=?");
        params.emplace_back(f.itemCode);
    }
    sql += QStringLiteral(" AND d.OcurrDate>=? AND d.OcurrDate<=? AND d.Abstract LIKE ? ESCAPE '\\'");
    params.emplace_back(DateText(f.begin));
    params.emplace_back(DateText(f.end));
    params.emplace_back(ContainsPattern(f.remark));
    if (!f.kindGroup.isEmpty()) {
        sql += QStringLiteral(" AND Left(d.ClassID,2)=?");
        params.emplace_back(f.kindGroup);
    }
    // Names that are the same for every row are left out of the order. The
    // record id last: records alike in everything else keep one order from
    // one query to the next.
    sql += QStringLiteral(" ORDER BY ");
    if (!oneItem)
        sql += QStringLiteral("i.aname, ");
    if (!f.account)
        sql += QStringLiteral("a.AName, ");
    sql += QStringLiteral("d.OcurrDate, d.ID");
    return st;
}

Statement MonthItem(const QString& login, qint64 account, const QString& itemCode, const QString& month)
{
    Statement st;
    st.sql = QStringLiteral("Select A.ID,OCURRDATE,OCURRAMOUNT,B.ANAME,ABSTRACT from ACCOUNTINFO B, tbl_inexdata A"
                            " where B.ID=A.CORRACTCODE AND classid=? and left(ocurrdate,7)=? and B.ID=? and ")
        + LiveRecord(QStringLiteral("A")) + QStringLiteral(" and ") + LiveRecord(QStringLiteral("B"))
        + QStringLiteral(" and A.UserID=? order by OCURRDATE");
    st.params = {Trim(itemCode), Trim(month), static_cast<std::int64_t>(account), Trim(login)};
    return st;
}

Statement RangeAmounts(const QString& login, const QString& group, const QDate& begin, const QDate& end,
                       std::optional<qint64> account)
{
    Statement st;
    st.sql = QStringLiteral("Select Acode,sum(") + SqlCents(QStringLiteral("Amount"))
        + QStringLiteral(") from InExData where left(acode,2)=? and sdate>=? and sdate<=?");
    st.params = {group, DateText(begin), DateText(end)};
    if (account) {
        st.sql += QStringLiteral(" and actid=?");
        st.params.push_back(static_cast<std::int64_t>(*account));
    } else {
        st.sql += QStringLiteral(" and IsSum<>'N'");
    }
    st.sql += QStringLiteral(" and UserID=? group by Acode");
    st.params.push_back(login.trimmed());
    return st;
}

} // namespace pellory::recordlist
