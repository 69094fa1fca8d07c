#include "ledger/AccountStore.h"

#include "core/ClsMainBase.h"
#include "core/Globals.h"
#include "core/SqlPieces.h"
#include "ledger/CodeStore.h"
#include "platform/Amount.h"

namespace pellory {

namespace {

// The three code joins both the list and the dialog read through; an account
// shows only when all three codes are rows of the code table.
const QString kCodeJoins = QStringLiteral(
    " (((AccountInfo i left join act A on a.acode=i.accounttype)  left join act B on b.acode=i.bank) "
    " left join act c on c.acode=i.bill ) where left(c.acode,2)='20' and left(b.acode,2)='10' and "
    "left(a.acode,2)='01' ");

// The fields in the order both the insert and the update name them. Text is
// stored trimmed of blanks, as the dialog shows it again.
Connection::Params fieldValues(const AccountFields& f)
{
    return {Trim(f.name), Trim(f.accountType), Trim(f.bank), Trim(f.number), Trim(f.currency),
            Trim(f.openDate), Trim(f.holder), CentsToDouble(f.balance), Trim(f.remark)};
}

} // namespace

Recordset AccountStore::List(const QString& loginId)
{
    const QString sql = QStringLiteral("select I.ID,i.aname,a.aname as actname,b.aname,i.account,c.aname,i.sdate,"
                                       "i.person,i.msum,i.remark from ")
        + kCodeJoins + QStringLiteral("and i.UserID=? and ") + LiveRecord(QStringLiteral("i"));
    return DbConnection.Execute(sql + QStringLiteral(" order by I.ID"), {Trim(loginId)});
}

Recordset AccountStore::Load(qint64 id)
{
    const QString sql = QStringLiteral("select I.ID,i.aname,a.aname as actname,b.aname as BankName,i.account,"
                                       "c.aname as PName,i.sdate,i.person,i.msum,i.remark,i.accounttype,i.bank,i.bill from ");
    return DbConnection.Execute(sql + kCodeJoins + QStringLiteral("and i.id=?"), {id});
}

std::optional<Cents> AccountStore::ParseBalance(const QString& typed)
{
    // Expenses can take a balance below zero, and the dialog shows it so: a
    // leading minus must come back as the same number when the account is
    // saved again. The key filter lets no minus be typed.
    const QString text = typed.trimmed();
    const bool negative = text.startsWith(u'-');
    const QString rest = negative ? text.mid(1) : text;
    if (negative && (rest.isEmpty() || rest.at(0).isSpace()))
        return std::nullopt;
    const std::optional<Cents> amount = ParseCents(rest, kMaxBalanceCents);
    if (!amount)
        return std::nullopt;
    return negative ? -*amount : *amount;
}

bool AccountStore::NameTaken(const QString& typedName, const QString& loginId)
{
    // Every row of the user counts, deleted ones too: a deleted account can
    // come back and keeps its name.
    const QString sql = QStringLiteral("Select AName From ACCOUNTINFO Where AName=? and UserID=?");
    return DbConnection.Execute(sql, {Trim(typedName), Trim(loginId)}).RecordCount() > 0;
}

AccountStore::AddResult AccountStore::Add(const AccountFields& f, const QString& loginId)
{
    Transaction t(DbConnection);
    if (NameTaken(f.name, loginId))
        return AddResult::NameTaken;
    Connection::Params values = fieldValues(f);
    values.emplace_back(Trim(loginId));
    DbConnection.ExecuteNonQuery(QStringLiteral("INSERT INTO ACCOUNTINFO (AName,AccountType,Bank,Account,Bill,sDate,"
                                                "Person,Msum,Remark,UserID) VALUES(?,?,?,?,?,?,?,?,?,?)"),
                                 values);
    t.commit();
    return AddResult::Added;
}

void AccountStore::Update(qint64 id, const AccountFields& f)
{
    Transaction t(DbConnection);
    Connection::Params values = fieldValues(f);
    values.emplace_back(id);
    DbConnection.ExecuteNonQuery(QStringLiteral("UPDATE ACCOUNTINFO SET AName=?,AccountType=?,Bank=?,Account=?,Bill=?,"
                                                "sDate=?,Person=?,Msum=?,Remark=? where ID=?"),
                                 values);
    t.commit();
}

AccountStore::DeleteResult AccountStore::Delete(qint64 id, const QString& loginId)
{
    Transaction t(DbConnection);
    // Repayments (DebtDtl.RAct) do not hold the account; only the user's
    // live loans do.
    const QString loans = QStringLiteral("Select SID From Debt Where UserID=? and BACt=? and ") + LiveRecord();
    if (DbConnection.Execute(loans, {Trim(loginId), id}).RecordCount() > 0)
        return DeleteResult::UsedByDebt;
    DbConnection.ExecuteNonQuery(QStringLiteral("update accountinfo set RecStatus='D' where id=?"), {id});
    // Records deleted one by one keep their 'D', so that a restore, which
    // brings back exactly the 'E' rows, revives only what was live now.
    const QString hide = QStringLiteral("Update tbl_inexdata set RecStatus='E' where corractcode=? and ") + LiveRecord();
    DbConnection.ExecuteNonQuery(hide, {id});
    t.commit();
    return DeleteResult::Deleted;
}

Recordset AccountStore::LiveOf(const QString& loginId, bool cashOnly, const QString& except)
{
    QString sql = QStringLiteral("select ID,AName from accountinfo where UserID=? and ") + LiveRecord();
    Connection::Params values{Trim(loginId)};
    if (cashOnly)
        sql += QStringLiteral(" and AccountType='0100'");
    if (!except.isNull()) {
        sql += QStringLiteral(" and AName<>?");
        values.emplace_back(Trim(except));
    }
    return DbConnection.Execute(sql + QStringLiteral(" order by ID"), values);
}

Recordset AccountStore::DeletedOf(const QString& loginId)
{
    const QString sql = QStringLiteral("Select ID,Aname From AccountInfo where Recstatus='D' and UserID=? order by ID");
    return DbConnection.Execute(sql, {Trim(loginId)});
}

void AccountStore::Restore(qint64 id)
{
    Transaction tx(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral("Update AccountInfo set RecStatus='' where ID=?"), {id});
    DbConnection.ExecuteNonQuery(QStringLiteral("Update tbl_inexdata set RecStatus='' where RecStatus='E' and corractcode=?"),
                                 {id});
    tx.commit();
}

QString AccountStore::AdminRefusalText()
{
    return QStringList{QStringLiteral("您是管理员组的成员，系统不希望您来新增账户信息，"),
                       QStringLiteral("请在<系统设置>的<用户权限>中新增一个普通用户，"),
                       QStringLiteral("再以这个用户的身份登录，再新增账户信息。"),
                       QStringLiteral("或使用<向导操作>的<增加一个用户>来操作。")}
        .join(u'\n');
}

} // namespace pellory
