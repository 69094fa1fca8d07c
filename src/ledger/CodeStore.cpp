#include "ledger/CodeStore.h"

#include "platform/Amount.h"

#include "core/ClsMain.h"
#include "core/Globals.h"


namespace pellory {

static const QString kInsertPrice =
    QStringLiteral("insert into BillRate (acode,Pname,PPrice,SYS,RecStatus) values (?,?,?,'1','')");

Statement CodeStore::LiveStatement(const QString& group)
{
    Statement st;
    st.sql = QStringLiteral("SELECT acode,aname FROM act where ");
    if (group.isEmpty()) {
        st.sql += QStringLiteral("(left(acode,2)='80' or left(acode,2)='90')");
    } else {
        st.sql += QStringLiteral("left(acode,2)=?");
        st.params.push_back(Trim(group));
    }
    st.sql += QStringLiteral(" and ") + LiveRecord() + QStringLiteral(" order by acode");
    return st;
}

Recordset CodeStore::Live(const QString& group)
{
    const Statement st = LiveStatement(group);
    return DbConnection.Execute(st.sql, st.params);
}

QString CodeStore::NameOf(const QString& code)
{
    return FirstText(DbConnection.Execute(QStringLiteral("select aname from act where acode=?"), {Trim(code)}));
}

QString CodeStore::groupCondition() const
{
    // The prefix is one of the five fixed group codes, never typed text.
    return QStringLiteral("left(acode,2)='") + prefix_ + u'\'';
}

QString CodeStore::InfoSql() const
{
    return QStringLiteral("select id,acode,aname from act where ") + groupCondition()
        + QStringLiteral(" and ") + NotDeleted() + QStringLiteral("  order by Acode");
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
    const Recordset rs = DbConnection.Execute(
        QStringLiteral("Select PPrice From BillRate Where ") + LiveRecord() + QStringLiteral(" and Acode=?"), {Trim(code)});
    return rs.RecordCount() > 0 ? rs.at(0, 0).toDouble() : 0.0;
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
    const QString c = Trim(code);
    const QString name = typedName.trimmed();
    Transaction t(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral("insert into act (acode,aname,SYS,UserID) values (?,?,'1',?)"),
                                 {c, name, Trim(loginId)});
    if (IsCurrency())
        DbConnection.ExecuteNonQuery(kInsertPrice, {c, name, rate});
    t.commit();
}

void CodeStore::Update(const QString& code, const QString& typedName, double rate) const
{
    const QString c = Trim(code);
    const QString name = typedName.trimmed();
    Transaction t(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral("update act set aname=? where acode=?"), {name, c});
    if (IsCurrency()) {
        const int changed =
            DbConnection.ExecuteNonQuery(QStringLiteral("Update BillRate Set PName=?,PPrice=? Where Acode=?"), {name, rate, c});
        // A currency without a price row would silently lose the typed price.
        if (changed == 0)
            DbConnection.ExecuteNonQuery(kInsertPrice, {c, name, rate});
    }
    t.commit();
}

QString CodeStore::SysOf(qint64 id)
{
    return FirstText(DbConnection.Execute(QStringLiteral("select Sys from Act where id=?"), {id}));
}

QString CodeStore::CreatorOf(qint64 id)
{
    return FirstText(DbConnection.Execute(QStringLiteral("select UserID from Act where id=?"), {id}));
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
    const QString c = Trim(code);
    Transaction t(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral("Update ACT Set Recstatus='D' where id=? and acode=?"), {id, c});
    if (IsCurrency())
        DbConnection.ExecuteNonQuery(QStringLiteral("Update BillRate Set RecStatus='D' where Acode=?"), {c});
    t.commit();
}

} // namespace pellory
