#include "ledger/MonthTotalsStore.h"

#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/SqlPieces.h"

namespace pellory::monthtotals {

namespace {

// The item conditions on act (aliased i) shared by the item list and the
// amounts, with their values.
void itemConditions(recordlist::Statement& st, const QString& group, const QStringList& excluded)
{
    st.sql += QStringLiteral("left(i.acode,2)=? AND ") + LiveRecord(QStringLiteral("i"));
    st.params.emplace_back(group);
    if (excluded.isEmpty())
        return;
    st.sql += QStringLiteral(" AND i.acode NOT IN (");
    for (qsizetype k = 0; k < excluded.size(); ++k) {
        st.sql += k == 0 ? QStringLiteral("?") : QStringLiteral(",?");
        st.params.emplace_back(excluded[k]);
    }
    st.sql += u')';
}

} // namespace

recordlist::Statement AccountType(const QString& login, qint64 account)
{
    recordlist::Statement st;
    st.sql = QStringLiteral("SELECT AccountType FROM AccountInfo WHERE UserID=? AND ") + LiveRecord()
        + QStringLiteral(" AND ID=?");
    st.params = {login, static_cast<std::int64_t>(account)};
    return st;
}

recordlist::Statement Items(const QString& group, const QStringList& excluded)
{
    recordlist::Statement st;
    st.sql = QStringLiteral("SELECT i.acode, i.aname FROM act i WHERE ");
    itemConditions(st, group, excluded);
    // In the order the items were made, as the grid has always shown them.
    st.sql += QStringLiteral(" ORDER BY i.id");
    return st;
}

recordlist::Statement Amounts(const QString& login, qint64 account, const QString& month, const QString& group,
                              const QStringList& excluded)
{
    recordlist::Statement st;
    // CROSS JOIN keeps the items outside: without statistics the engine
    // would rather walk every record of the account.
    st.sql = QStringLiteral("SELECT i.acode, sum(") + SqlCents(QStringLiteral("X.OcurrAmount"))
        + QStringLiteral(") FROM act i CROSS JOIN Tbl_InExData X"
                         " WHERE X.UserID=? AND X.CorrActCode=? AND X.ClassID=i.acode"
                         " AND substr(X.OcurrDate, 1, 7)=? AND ")
        + LiveRecord(QStringLiteral("X"))
        // A deleted account's records count nowhere; one hidden otherwise
        // still counts, as the month view has it.
        + QStringLiteral(" AND EXISTS (SELECT 1 FROM AccountInfo B WHERE B.ID=? AND ") + NotDeleted(QStringLiteral("B"))
        + QStringLiteral(") AND ");
    st.params = {login, static_cast<std::int64_t>(account), month, static_cast<std::int64_t>(account)};
    itemConditions(st, group, excluded);
    st.sql += QStringLiteral(" GROUP BY i.acode");
    return st;
}

QHash<QString, Cents> ReadAmounts(const QString& login, qint64 account, const QString& month, const QString& group,
                                  const QStringList& excluded)
{
    const recordlist::Statement st = Amounts(login, account, month, group, excluded);
    const Recordset rs = DbConnection.Execute(st.sql, st.params);
    QHash<QString, Cents> amounts;
    amounts.reserve(rs.RecordCount());
    for (int r = 0; r < rs.RecordCount(); ++r)
        amounts.insert(Trim(MainCls().NulltoStr(rs.at(r, 0))), rs.at(r, 1).toInt64());
    return amounts;
}

} // namespace pellory::monthtotals
