/*
 * Reads the asset overview's three views for one user: each function passes its view's columns and
 * sort order to ofUser, which adds the user filter and runs the query.
 */
#include "ledger/AssetStore.h"

#include "core/ClsMainBase.h"
#include "core/Globals.h"
#include "platform/Connection.h"

namespace pellory::AssetStore {

namespace {

// select must stop before a where clause. The login id is trimmed and bound, while order is pasted
// in as text, so callers pass only fixed column lists.
Recordset ofUser(const QString& select, const QString& order, const QString& loginId)
{
    return DbConnection.Execute(select + QStringLiteral(" Where UserID=? Order By ") + order, {Trim(loginId)});
}

} // namespace

Recordset Balances(const QString& loginId)
{
    return ofUser(QStringLiteral("Select ActType,SumAll,Bill From VSaveinfo"), QStringLiteral("ActType,Bill"), loginId);
}

Recordset Totals(const QString& loginId)
{
    return ofUser(QStringLiteral("Select SAll,Bill From VsaveTotal"), QStringLiteral("Bill"), loginId);
}

Recordset OpenLoans(const QString& loginId)
{
    return ofUser(QStringLiteral("Select BType,Remain,Bill From VDebtRemain"), QStringLiteral("BType,Bill"), loginId);
}

} // namespace pellory::AssetStore
