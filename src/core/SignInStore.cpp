/*
 * Builds the sign-in queries on the shared connection, each limited to live users through
 * LiveRecord, so deleted or hidden rows never match. The id and encoded password go in as bound
 * parameters. UseCount reads 0 when Para has no row yet.
 */
#include "core/SignInStore.h"

#include "core/Globals.h"
#include "core/SqlPieces.h"
#include "platform/Connection.h"

namespace pellory {

namespace {

QString liveUser()
{
    return QStringLiteral(" FROM IUSER WHERE USERID=? AND ") + LiveRecord();
}

} // namespace

QString SignInStore::UserIdsSql()
{
    return QStringLiteral("Select Distinct UserID From IUSER Where ") + LiveRecord() + QStringLiteral(" Order By UserID");
}

bool SignInStore::UserExists(const QString& id)
{
    return DbConnection.Execute(QStringLiteral("SELECT USERID") + liveUser(), {id}).RecordCount() > 0;
}

Recordset SignInStore::Match(const QString& id, const QString& encodedPassword)
{
    return DbConnection.Execute(QStringLiteral("SELECT USERID,PSWORD,GROUPID,UserName") + liveUser()
                                    + QStringLiteral(" AND PSWORD=?"),
                                {id, encodedPassword});
}

double SignInStore::UseCount()
{
    const Recordset rs = DbConnection.Execute(QStringLiteral("Select UseCount From Para"), {});
    // Only the first row's value is read when Para holds several.
    return rs.RecordCount() > 0 ? rs.at(0, 0).toDouble() : 0;
}

} // namespace pellory
