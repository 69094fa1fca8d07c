#include "ledger/AccountStore.h"

#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/ModMain.h"
#include "core/SqlPieces.h"
#include "ledger/CodeStore.h"
#include "platform/Amount.h"

namespace pellory {

namespace {

using ModMain::FixSqlQuote;

QString quoted(const QString& typed)
{
    return u'\'' + FixSqlQuote(typed) + u'\'';
}

// The three code joins both the list and the dialog read through; an account
// shows only when all three codes are rows of the code table.
const QString kCodeJoins = QStringLiteral(
    " (((AccountInfo i left join act A on a.acode=i.accounttype)  left join act B on b.acode=i.bank) "
    " left join act c on c.acode=i.bill ) where left(c.acode,2)='20' and left(b.acode,2)='10' and "
    "left(a.acode,2)='01' ");

} // namespace

QString AccountStore::ListSql(const QString& loginId)
{
    return QStringLiteral("select I.ID,i.aname,a.aname as actname,b.aname,i.account,c.aname,i.sdate,i.person,"
                          "i.msum,i.remark from ")
        + kCodeJoins + QStringLiteral("and i.UserID=") + quoted(loginId)
        + QStringLiteral(" and (i.RecStatus<>'D' or i.RecStatus is Null) order by I.ID");
}

QString AccountStore::LoadSql(qint64 id)
{
    return QStringLiteral("select I.ID,i.aname,a.aname as actname,b.aname as BankName,i.account,c.aname as PName,"
                          "i.sdate,i.person,i.msum,i.remark,i.accounttype,i.bank,i.bill from ")
        + kCodeJoins + QStringLiteral("and i.id=") + QString::number(id);
}

QString AccountStore::ComboSql(const QString& group)
{
    return QStringLiteral("SELECT acode,ANAME FROM ACT WHERE LEFT(ACODE,2)=") + quoted(group)
        + QStringLiteral(" and (RecStatus<>'D' or RecStatus is Null) order by Acode");
}

QString AccountStore::CodeName(const QString& code)
{
    return MainCls().GetFieldValue(QStringLiteral("select aname from act where acode=") + quoted(code)).toString();
}

std::optional<double> AccountStore::ParseBalance(const QString& typed)
{
    // Expenses can take a balance below zero, and the dialog shows it so: a
    // leading minus must come back as the same number when the account is
    // saved again. The key filter lets no minus be typed.
    const QString text = typed.trimmed();
    if (text.startsWith(u'-')) {
        const QString rest = text.mid(1);
        if (rest.isEmpty() || rest.at(0).isSpace())
            return std::nullopt;
        const std::optional<Cents> amount = ParseCents(rest);
        if (!amount)
            return std::nullopt;
        return CentsToDouble(-*amount);
    }
    const std::optional<Cents> amount = ParseCents(text);
    if (!amount)
        return std::nullopt;
    return CentsToDouble(*amount);
}

bool AccountStore::NameTaken(const QString& typedName, const QString& loginId)
{
    // Every row of the user counts, deleted ones too: a deleted account can
    // come back and keeps its name.
    return MainCls().DataExist(QStringLiteral("ACCOUNTINFO"), QStringLiteral("AName"), FixSqlQuote(typedName),
                               QStringLiteral(" UserID=") + quoted(loginId));
}

AccountStore::AddResult AccountStore::Add(const AccountFields& f, const QString& loginId)
{
    Transaction t(DbConnection);
    if (NameTaken(f.name, loginId))
        return AddResult::NameTaken;
    DbConnection.ExecuteNonQuery(
        QStringLiteral(" INSERT INTO ACCOUNTINFO (AName,AccountType,Bank,Account,Bill,sDate,Person,Msum,Remark,UserID)"
                       " VALUES(")
        + quoted(f.name) + u',' + quoted(f.accountType) + u',' + quoted(f.bank) + u',' + quoted(f.number) + u','
        + quoted(f.currency) + u',' + quoted(f.openDate) + u',' + quoted(f.holder) + u',' + SqlCentsValue(ToCents(f.balance))
        + u',' + quoted(f.remark) + u',' + quoted(loginId) + u')');
    t.commit();
    return AddResult::Added;
}

void AccountStore::Update(qint64 id, const AccountFields& f)
{
    Transaction t(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral("UPDATE ACCOUNTINFO  SET AName=") + quoted(f.name)
                                 + QStringLiteral(",AccountType=") + quoted(f.accountType) + QStringLiteral(",Bank=")
                                 + quoted(f.bank) + QStringLiteral(",Account=") + quoted(f.number)
                                 + QStringLiteral(",Bill=") + quoted(f.currency) + QStringLiteral(",sDate=")
                                 + quoted(f.openDate) + QStringLiteral(",Person=") + quoted(f.holder)
                                 + QStringLiteral(",Msum=") + SqlCentsValue(ToCents(f.balance)) + QStringLiteral(",Remark=")
                                 + quoted(f.remark) + QStringLiteral(" where ID=") + QString::number(id));
    t.commit();
}

AccountStore::DeleteResult AccountStore::Delete(qint64 id, const QString& loginId)
{
    const QString idText = QString::number(id);
    Transaction t(DbConnection);
    // Repayments (DebtDtl.RAct) do not hold the account; only the user's
    // live loans do.
    if (MainCls().isExist(QStringLiteral("Select * From Debt Where (RecStatus<>'D' or RecStatus is Null) and UserID=")
                          + quoted(loginId) + QStringLiteral(" and BACt=") + idText))
        return DeleteResult::UsedByDebt;
    DbConnection.ExecuteNonQuery(QStringLiteral("update accountinfo set RecStatus='D' where id=") + idText + u' ');
    // Records deleted one by one keep their 'D', so that a restore, which
    // brings back exactly the 'E' rows, revives only what was live now.
    DbConnection.ExecuteNonQuery(QStringLiteral("Update tbl_inexdata set RecStatus='E' where corractcode=") + idText
                                 + QStringLiteral(" and (RecStatus<>'D' or RecStatus is Null)"));
    t.commit();
    return DeleteResult::Deleted;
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
