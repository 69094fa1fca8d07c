#include "admin/UserStore.h"

#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/ModMain.h"

namespace pellory {

namespace {

QString quoted(const QString& text)
{
    return u'\'' + ClsMainBase::SingleStrConv(text) + u'\'';
}

const QString kLive = QStringLiteral("(RecStatus<>'D' or RecStatus is Null)");

} // namespace

bool LoginIsAdministrator()
{
    return MainCls().PubLoginGroupID().toString() == QStringView(kAdminGroupCode);
}

UserStore::AddResult UserStore::Add(const QString& id, const QString& name, const QString& password,
                                    const QString& group)
{
    Transaction tx(DbConnection);
    // Ids are never handed out twice: deleted users keep theirs.
    if (MainCls().DataExist(QStringLiteral("IUSER"), QStringLiteral("USERID"), ClsMainBase::SingleStrConv(id),
                            QString()))
        return AddResult::IdTaken;
    DbConnection.ExecuteNonQuery(QStringLiteral("insert into iuser (userid,username,psword,groupid) values (")
                                 + quoted(id) + u',' + quoted(name) + u','
                                 + quoted(ModMain::EncodePassword(password)) + u',' + quoted(group) + u')');
    tx.commit();
    return AddResult::Added;
}

void UserStore::Update(const QString& id, const QString& name, const QString& group,
                       const std::optional<QString>& password)
{
    QString sql = QStringLiteral("update iuser set username=") + quoted(name);
    if (password)
        sql += QStringLiteral(",psword=") + quoted(ModMain::EncodePassword(*password));
    sql += QStringLiteral(",groupid=") + quoted(group) + QStringLiteral(" where userid=") + quoted(id);
    Transaction tx(DbConnection);
    DbConnection.ExecuteNonQuery(sql);
    tx.commit();
}

bool UserStore::IsDelivered(const QString& id)
{
    return MainCls()
               .GetFieldValue(QStringLiteral("select Sys from IUser where UserID=") + quoted(id))
               .toString()
        == u"0";
}

void UserStore::Delete(const QString& id)
{
    Transaction tx(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral("Update IUSER Set Recstatus='D' where UserID=") + quoted(id));
    tx.commit();
}

UserStore::PasswordCheck UserStore::CheckPassword(const QString& id, const QString& typed)
{
    const Recordset rs = DbConnection.Execute(QStringLiteral("Select PSWORD From iUser Where UserID=") + quoted(id));
    if (rs.RecordCount() == 0)
        return PasswordCheck::NoUser;
    // The same comparison as sign-in: the typed text encoded, against the
    // stored text as it stands.
    const Value stored = rs.at(0, 0);
    if (stored.isNull() || stored.toString() != ModMain::EncodePassword(typed))
        return PasswordCheck::Wrong;
    return PasswordCheck::Right;
}

bool UserStore::SetPassword(const QString& id, const QString& password)
{
    Transaction tx(DbConnection);
    const auto rows = DbConnection.ExecuteNonQuery(QStringLiteral("Update iuser Set PSWORD=")
                                                   + quoted(ModMain::EncodePassword(password))
                                                   + QStringLiteral(" where userid=") + quoted(id));
    tx.commit();
    return rows > 0;
}

QString GroupStore::ListSql()
{
    return QStringLiteral("Select GroupID,GroupName from igroup Where ") + kLive + QStringLiteral(" order by groupid");
}

GroupStore::AddResult GroupStore::Add(const QString& code, const QString& name)
{
    Transaction tx(DbConnection);
    // Codes are never handed out twice: deleted groups keep theirs.
    if (MainCls().DataExist(QStringLiteral("igroup"), QStringLiteral("groupid"), ClsMainBase::SingleStrConv(code),
                            QString()))
        return AddResult::CodeTaken;
    DbConnection.ExecuteNonQuery(QStringLiteral("insert into igroup (groupid,groupname) values (") + quoted(code)
                                 + u',' + quoted(name) + u')');
    tx.commit();
    return AddResult::Added;
}

void GroupStore::Rename(const QString& code, const QString& name)
{
    Transaction tx(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral("update igroup set groupname=") + quoted(name)
                                 + QStringLiteral(" where groupid=") + quoted(code));
    tx.commit();
}

bool GroupStore::IsDelivered(const QString& code)
{
    return MainCls()
               .GetFieldValue(QStringLiteral("select Sys from IGroup where Groupid=") + quoted(code))
               .toString()
        == u"0";
}

bool GroupStore::HasLiveUsers(const QString& code)
{
    return MainCls().isExist(QStringLiteral("Select * From IUser Where ") + kLive + QStringLiteral(" and GroupID=")
                             + quoted(code));
}

void GroupStore::Delete(const QString& code)
{
    Transaction tx(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral("Update igroup Set RecStatus='D' where groupid=") + quoted(code));
    // A group's users go with it, whatever their Sys.
    DbConnection.ExecuteNonQuery(QStringLiteral("Update Iuser Set RecStatus='D' Where GroupID=") + quoted(code));
    tx.commit();
}

std::optional<QString> GroupStore::NameOf(const QString& code)
{
    const Recordset rs =
        DbConnection.Execute(QStringLiteral("SELECT GROUPNAME FROM IGROUP WHERE GROUPID=") + quoted(code));
    if (rs.RecordCount() == 0)
        return std::nullopt;
    return ClsMainBase::NulltoStr(rs.at(0, 0));
}

bool GroupStore::IsLive(const QString& code)
{
    return MainCls().isExist(QStringLiteral("Select * From IGroup Where ") + kLive + QStringLiteral(" And GroupID=")
                             + quoted(code));
}

} // namespace pellory
