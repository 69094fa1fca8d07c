/*
 * Runs the statements for users and groups over the shared DbConnection. Reads return their
 * Recordset as it comes. Each write opens a Transaction and calls commit only as its last step,
 * after every statement has run. Live rows are chosen by appending the text from LiveRecord() to
 * the WHERE clause; a delete only sets RecStatus to 'D', so the row stays and its id or code stays
 * taken for Add.
 */
#include "admin/UserStore.h"

#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/ModMain.h"

namespace pellory {

namespace {

// True when the query, with key bound, returns at least one row. Callers use it only as an
// existence test, so the selected columns do not matter.
bool anyRow(const QString& sql, const QString& key)
{
    return DbConnection.Execute(sql, {key}).RecordCount() > 0;
}

// Reads the first column of the first row as text. Only the exact text "0" counts, so a missing
// row or any other Sys value means not delivered.
bool delivered(const QString& sql, const QString& key)
{
    const Recordset rs = DbConnection.Execute(sql, {key});
    return rs.RecordCount() > 0 && rs.at(0, 0).toString() == u"0";
}

} // namespace

// Takes the group id held by MainCls instead of reading it from IUser.
bool LoginIsAdministrator()
{
    return IsAdminGroup(MainCls().PubLoginGroupID());
}

// LiveRecord() is joined into the statement text; only key values are bound as parameters.
Recordset UserStore::List()
{
    return DbConnection.Execute(QStringLiteral("SELECT USERID,USERNAME FROM IUSER Where ") + LiveRecord()
                                + QStringLiteral(" ORDER BY USERID"));
}

Recordset UserStore::Row(const QString& id)
{
    return DbConnection.Execute(QStringLiteral("SELECT * FROM IUSER WHERE USERID=?"), {id});
}

UserStore::AddResult UserStore::Add(const QString& id, const QString& name, const QString& password,
                                    const QString& group)
{
    // The existence check runs inside the same transaction as the insert that follows it.
    Transaction tx(DbConnection);
    // Ids are never handed out twice: deleted users keep theirs.
    if (anyRow(QStringLiteral("Select USERID From IUSER Where USERID=?"), id))
        return AddResult::IdTaken;
    DbConnection.ExecuteNonQuery(QStringLiteral("insert into iuser (userid,username,psword,groupid) values (?,?,?,?)"),
                                 {id, name, ModMain::EncodePassword(password), group});
    tx.commit();
    return AddResult::Added;
}

void UserStore::Update(const QString& id, const QString& name, const QString& group,
                       const std::optional<QString>& password)
{
    Transaction tx(DbConnection);
    // Without a password, e.g. Update(id, name, group), only the name and group columns are
    // written.
    if (password)
        DbConnection.ExecuteNonQuery(QStringLiteral("update iuser set username=?,psword=?,groupid=? where userid=?"),
                                     {name, ModMain::EncodePassword(*password), group, id});
    else
        DbConnection.ExecuteNonQuery(QStringLiteral("update iuser set username=?,groupid=? where userid=?"),
                                     {name, group, id});
    tx.commit();
}

bool UserStore::IsDelivered(const QString& id)
{
    return delivered(QStringLiteral("select Sys from IUser where UserID=?"), id);
}

void UserStore::Delete(const QString& id)
{
    Transaction tx(DbConnection);
    // Sets the mark and keeps the row, so Row, CheckPassword and Add still find it.
    DbConnection.ExecuteNonQuery(QStringLiteral("Update IUSER Set Recstatus='D' where UserID=?"), {id});
    tx.commit();
}

UserStore::PasswordCheck UserStore::CheckPassword(const QString& id, const QString& typed)
{
    // The query does not filter on live rows. NoUser therefore means no row at all, and a deleted
    // user's password is checked like a live one.
    const Recordset rs = DbConnection.Execute(QStringLiteral("Select PSWORD From iUser Where UserID=?"), {id});
    if (rs.RecordCount() == 0)
        return PasswordCheck::NoUser;
    // The same comparison as sign-in: the typed text encoded, against the
    // stored text as it stands.
    const Value stored = rs.at(0, 0);
    // A null stored password never matches, not even an empty typed one.
    if (stored.isNull() || stored.toString() != ModMain::EncodePassword(typed))
        return PasswordCheck::Wrong;
    return PasswordCheck::Right;
}

bool UserStore::SetPassword(const QString& id, const QString& password)
{
    Transaction tx(DbConnection);
    // rows is the number of rows updated. A deleted user's row counts too, so true does not prove
    // the user is live.
    const auto rows = DbConnection.ExecuteNonQuery(QStringLiteral("Update iuser Set PSWORD=? where userid=?"),
                                                   {ModMain::EncodePassword(password), id});
    tx.commit();
    return rows > 0;
}

// Column 0 is the code and column 1 the name; FrmWizard_AddUser reads them in that order.
Recordset GroupStore::List()
{
    return DbConnection.Execute(QStringLiteral("Select GroupID,GroupName from igroup Where ") + LiveRecord()
                                + QStringLiteral(" order by groupid"));
}

GroupStore::AddResult GroupStore::Add(const QString& code, const QString& name)
{
    Transaction tx(DbConnection);
    // Codes are never handed out twice: deleted groups keep theirs.
    if (anyRow(QStringLiteral("Select groupid From igroup Where groupid=?"), code))
        return AddResult::CodeTaken;
    DbConnection.ExecuteNonQuery(QStringLiteral("insert into igroup (groupid,groupname) values (?,?)"), {code, name});
    tx.commit();
    return AddResult::Added;
}

void GroupStore::Rename(const QString& code, const QString& name)
{
    Transaction tx(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral("update igroup set groupname=? where groupid=?"), {name, code});
    tx.commit();
}

bool GroupStore::IsDelivered(const QString& code)
{
    return delivered(QStringLiteral("select Sys from IGroup where Groupid=?"), code);
}

bool GroupStore::HasLiveUsers(const QString& code)
{
    // Users marked deleted do not count.
    return anyRow(QStringLiteral("Select * From IUser Where ") + LiveRecord() + QStringLiteral(" and GroupID=?"), code);
}

void GroupStore::Delete(const QString& code)
{
    Transaction tx(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral("Update igroup Set RecStatus='D' where groupid=?"), {code});
    // A group's users go with it, whatever their Sys.
    DbConnection.ExecuteNonQuery(QStringLiteral("Update Iuser Set RecStatus='D' Where GroupID=?"), {code});
    // Both marks are committed together.
    tx.commit();
}

std::optional<QString> GroupStore::NameOf(const QString& code)
{
    // Only a missing row gives nullopt. A found row returns its name even when the name is empty.
    const Recordset rs = DbConnection.Execute(QStringLiteral("SELECT GROUPNAME FROM IGROUP WHERE GROUPID=?"), {code});
    if (rs.RecordCount() == 0)
        return std::nullopt;
    return ClsMainBase::NulltoStr(rs.at(0, 0));
}

bool GroupStore::IsLive(const QString& code)
{
    return anyRow(QStringLiteral("Select * From IGroup Where ") + LiveRecord() + QStringLiteral(" And GroupID=?"), code);
}

} // namespace pellory
