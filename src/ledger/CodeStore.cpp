#include "ledger/CodeStore.h"

#include "core/ModMain.h"
#include "platform/Amount.h"

#include "core/ClsMain.h"
#include "core/Globals.h"

#include <cmath>

namespace pellory {

namespace {

QString quoted(const QString& escaped)
{
    return u'\'' + escaped + u'\'';
}

QString idText(qint64 id)
{
    return QString::number(id);
}

} // namespace

bool IsAdminGroup(const Value& groupId)
{
    return groupId.toString() == QStringView(kAdminGroupCode);
}

QString CodeStore::groupCondition() const
{
    return QStringLiteral("left(acode,2)='") + MainCls().SingleStrConv(prefix_) + u'\'';
}

QString CodeStore::InfoSql() const
{
    return QStringLiteral("select id,acode,aname from act where ") + groupCondition()
        + QStringLiteral(" and (Recstatus<>'D' or RecStatus is Null)  order by Acode");
}

QString CodeStore::NextCode() const
{
    const QString next = MainCls().GetNo(QStringLiteral("act"), QStringLiteral("acode"), groupCondition(), 4);
    if (next.startsWith(prefix_))
        return next;
    // The count ran past serial 99 into the next group, or the group has no
    // code yet (the count then yields "0001", which no group lists).
    if (!MainCls().isExist(QStringLiteral("select acode from act where ") + groupCondition()))
        return prefix_ + QStringLiteral("01");
    return QString();
}

double CodeStore::PriceOf(const QString& code)
{
    return MainCls()
        .GetFieldValue(QStringLiteral("Select PPrice From BillRate Where (RecStatus<>'D' or RecStatus is Null) and Acode='")
                       + MainCls().SingleStrConv(code) + u'\'')
        .toDouble();
}

std::optional<double> CodeStore::ParseRate(const QString& typed)
{
    return ParseAmount(typed);
}

bool CodeStore::RateAcceptable(const QString& typed)
{
    // A price of 0 would divide every conversion by zero, a negative one
    // would turn a transfer's sign; neither can be typed, but both can be
    // pasted.
    const std::optional<double> rate = ParseRate(typed);
    return rate && *rate > 0;
}

void CodeStore::Insert(const QString& code, const QString& typedName, double rate, const QString& loginId) const
{
    const QString c = quoted(MainCls().SingleStrConv(code));
    const QString name = quoted(MainCls().SingleStrConv(typedName).trimmed());
    Transaction t(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral("insert into act (acode,aname,SYS,UserID) values (") + c + u',' + name
                                 + QStringLiteral(",'1',") + quoted(MainCls().SingleStrConv(loginId)) + u')');
    if (IsCurrency())
        DbConnection.ExecuteNonQuery(QStringLiteral("insert into BillRate (acode,Pname,PPrice,SYS,RecStatus) values (")
                                     + c + u',' + name + u',' + ModMain::SqlNumber(rate) + QStringLiteral(",'1','')"));
    t.commit();
}

void CodeStore::Update(const QString& code, const QString& typedName, double rate) const
{
    const QString c = quoted(MainCls().SingleStrConv(code));
    const QString name = quoted(MainCls().SingleStrConv(typedName).trimmed());
    Transaction t(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral("update act set aname=") + name + QStringLiteral(" where acode=") + c);
    if (IsCurrency()) {
        const int changed = DbConnection.ExecuteNonQuery(QStringLiteral("Update BillRate Set PName=") + name
                                                         + QStringLiteral(",PPrice=") + ModMain::SqlNumber(rate)
                                                         + QStringLiteral(" Where Acode=") + c);
        // A currency without a price row would silently lose the typed price.
        if (changed == 0)
            DbConnection.ExecuteNonQuery(
                QStringLiteral("insert into BillRate (acode,Pname,PPrice,SYS,RecStatus) values (") + c + u',' + name
                + u',' + ModMain::SqlNumber(rate) + QStringLiteral(",'1','')"));
    }
    t.commit();
}

QString CodeStore::SysOf(qint64 id)
{
    return MainCls().GetFieldValue(QStringLiteral("select Sys from Act where id=") + idText(id) + u' ').toString();
}

QString CodeStore::CreatorOf(qint64 id)
{
    return MainCls().GetFieldValue(QStringLiteral("select UserID from Act where id=") + idText(id) + u' ').toString();
}

bool CodeStore::MayDelete(const QString& creator, const Value& loginGroupId, const QString& loginId)
{
    if (IsAdminGroup(loginGroupId))
        return true;
    // Login ids are compared without regard to case, as the database does.
    return !loginId.isEmpty() && creator.compare(loginId, Qt::CaseInsensitive) == 0;
}

void CodeStore::Delete(qint64 id, const QString& code) const
{
    const QString c = quoted(MainCls().SingleStrConv(code));
    Transaction t(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral("Update ACT Set Recstatus='D' where id=") + idText(id)
                                 + QStringLiteral(" and acode=") + c);
    if (IsCurrency())
        DbConnection.ExecuteNonQuery(QStringLiteral("Update BillRate Set RecStatus='D' where Acode=") + c);
    t.commit();
}

} // namespace pellory
