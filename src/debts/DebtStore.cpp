#include "debts/DebtStore.h"

#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/SqlPieces.h"
#include "platform/Connection.h"

#include <cmath>
#include <optional>

namespace pellory::debts {

namespace {

const QString kLive = LiveRecord();

QString quoted(const QString& text)
{
    return u'\'' + MainCls().SingleStrConv(text) + u'\'';
}

QString owner()
{
    return QStringLiteral(" and UserID=") + quoted(MainCls().PubLoginID());
}

QString idText(qint64 id)
{
    return QString::number(id);
}

QString dateText(const QDate& date)
{
    return quoted(date.toString(QStringLiteral("yyyy-MM-dd")));
}

void run(const QString& sql)
{
    DbConnection.ExecuteNonQuery(sql);
}

// One balance move by signed whole cents (MoveBalanceSql brackets the delta,
// so a negative one never reads as "--", a comment).
void move(qint32 account, Cents delta)
{
    run(MoveBalanceSql(account, delta));
}

Cents requireAmount(double amount)
{
    const Cents kept = std::isfinite(amount) && std::fabs(amount) <= kMaxAmount ? ToCents(amount) : 0;
    if (kept <= 0)
        throw std::invalid_argument("the amount of a loan or repayment must be above 0");
    return kept;
}

void requireAccount(qint32 account)
{
    if (account <= 0)
        throw std::invalid_argument("a loan or repayment needs an account");
}

struct StoredLoan {
    qint32 account = 0;
    Cents amount = 0;
    QString currency;
};

// The live loan sid of this kind and of the signed-in user, as stored.
std::optional<StoredLoan> readLoan(DebtKind kind, qint32 sid)
{
    const Recordset rs = DbConnection.Execute(QStringLiteral("Select Bact,Msum,Bill From Debt Where SID=") + idText(sid)
                                              + QStringLiteral(" and BTYPE='") + QLatin1String(Twin(kind).btype)
                                              + QStringLiteral("' and ") + kLive + owner());
    if (rs.RecordCount() == 0)
        return std::nullopt;
    StoredLoan loan;
    loan.account = static_cast<qint32>(rs.at(0, 0).toInt64());
    loan.amount = ToCents(MainCls().NulltoInt(rs.at(0, 1)));
    loan.currency = MainCls().NulltoStr(rs.at(0, 2));
    return loan;
}

struct StoredRepayment {
    qint32 loan = 0;
    qint32 account = 0;
    Cents amount = 0;
};

std::optional<StoredRepayment> readRepayment(DebtKind kind, qint32 sdid)
{
    const Recordset rs = DbConnection.Execute(QStringLiteral("Select SID,RAct,RSum From DebtDtl Where SDID=") + idText(sdid)
                                              + QStringLiteral(" and EnOut='") + QLatin1String(Twin(kind).enOut)
                                              + QStringLiteral("' and ") + kLive + owner());
    if (rs.RecordCount() == 0)
        return std::nullopt;
    StoredRepayment r;
    r.loan = static_cast<qint32>(rs.at(0, 0).toInt64());
    r.account = static_cast<qint32>(rs.at(0, 1).toInt64());
    r.amount = ToCents(MainCls().NulltoInt(rs.at(0, 2)));
    return r;
}

// A repayment goes only into an account of its loan's currency.
void requireLoanCurrency(const StoredLoan& loan, qint32 account)
{
    const QString bill =
        MainCls().GetFieldValue(QStringLiteral("Select Bill From AccountInfo where ID=") + idText(account)).toString();
    if (bill.compare(loan.currency, Qt::CaseInsensitive) != 0)
        throw CurrencyMismatch();
}

// The amount as kept, refusing one of 0 or less and a row without an account
// before anything is written.
Cents requireValues(double amount, qint32 account)
{
    const Cents kept = requireAmount(amount);
    requireAccount(account);
    return kept;
}

// The live loan sid as stored; DebtMissing when there is none.
StoredLoan liveLoan(DebtKind kind, qint32 sid)
{
    std::optional<StoredLoan> loan = readLoan(kind, sid);
    if (!loan)
        throw DebtMissing();
    return *loan;
}

// Inserts a row and moves its account by delta; returns the row's id.
qint32 insertMoving(const QString& sql, qint32 account, Cents delta)
{
    run(sql);
    const qint32 id = static_cast<qint32>(DbConnection.LastInsertId());
    move(account, delta);
    return id;
}

// A changed row: its stored amount goes back off its stored account, then
// the new amount moves the new account. Both moves always run: an unchanged
// save cancels out.
void moveOver(qint32 oldAccount, Cents oldAmount, qint32 account, Cents amount, int sign)
{
    move(oldAccount, -sign * oldAmount);
    move(account, sign * amount);
}

} // namespace

int LoanSign(DebtKind kind)
{
    return kind == DebtKind::Borrowed ? 1 : -1;
}

int RepaySign(DebtKind kind)
{
    return -LoanSign(kind);
}

bool HasLiveRepayment(qint32 sid)
{
    return MainCls().isExist(QStringLiteral("Select SDID From DebtDtl Where SID=") + idText(sid) + QStringLiteral(" and ")
                             + kLive + owner());
}

qint32 AddLoan(DebtKind kind, const LoanValues& v)
{
    const Cents amount = requireValues(v.amount, v.account);
    Transaction t(DbConnection);
    const qint32 sid = insertMoving(
        QStringLiteral("Insert Into Debt (BTYPE,Person,Bdate,Bact,Msum,Reason,Remark,RecStatus,UserID,Bill) values ('")
        + QLatin1String(Twin(kind).btype) + QStringLiteral("',") + quoted(v.person) + u',' + dateText(v.date) + u','
        + idText(v.account) + u',' + SqlCentsValue(amount) + u',' + quoted(v.reason) + u',' + quoted(v.remark)
        + QStringLiteral(",'',") + quoted(MainCls().PubLoginID()) + u',' + quoted(v.currency) + u')',
        v.account, LoanSign(kind) * amount);
    t.commit();
    return sid;
}

void EditLoan(DebtKind kind, qint32 sid, const LoanValues& v)
{
    const Cents amount = requireValues(v.amount, v.account);
    Transaction t(DbConnection);
    const StoredLoan old = liveLoan(kind, sid);
    const QString currency = v.currency.trimmed().isEmpty() ? old.currency : v.currency;
    if (currency.compare(old.currency, Qt::CaseInsensitive) != 0 && HasLiveRepayment(sid))
        throw CurrencyLocked();
    run(QStringLiteral("Update Debt Set Bill=") + quoted(currency) + QStringLiteral(",Person=") + quoted(v.person)
        + QStringLiteral(",Bdate=") + dateText(v.date) + QStringLiteral(",Bact=") + idText(v.account)
        + QStringLiteral(",Msum=") + SqlCentsValue(amount) + QStringLiteral(",Reason=") + quoted(v.reason)
        + QStringLiteral(",Remark=") + quoted(v.remark) + QStringLiteral(" Where SID=") + idText(sid));
    moveOver(old.account, old.amount, v.account, amount, LoanSign(kind));
    t.commit();
}

LoanDelete DeleteLoan(DebtKind kind, qint32 sid)
{
    Transaction t(DbConnection);
    const std::optional<StoredLoan> loan = readLoan(kind, sid);
    // Without its account the loan cannot give its amount back: leave it be.
    if (!loan || loan->account <= 0)
        throw DebtMissing();
    if (HasLiveRepayment(sid))
        return LoanDelete::HasRepayments;
    run(QStringLiteral("Update debt Set RecStatus='D' where sid=") + idText(sid));
    move(loan->account, -LoanSign(kind) * loan->amount);
    t.commit();
    return LoanDelete::Deleted;
}

qint32 AddRepayment(DebtKind kind, qint32 sid, const RepayValues& v)
{
    const Cents amount = requireValues(v.amount, v.account);
    Transaction t(DbConnection);
    requireLoanCurrency(liveLoan(kind, sid), v.account);
    const qint32 sdid = insertMoving(
        QStringLiteral("Insert Into DebtDtl (SID,EnOut,RAct,RDate,RPerson,RSum,Remark,RecStatus,UserID) values (")
        + idText(sid) + QStringLiteral(",'") + QLatin1String(Twin(kind).enOut) + QStringLiteral("',") + idText(v.account)
        + u',' + dateText(v.date) + u',' + quoted(v.person) + u',' + SqlCentsValue(amount) + u',' + quoted(v.remark)
        + QStringLiteral(",'',") + quoted(MainCls().PubLoginID()) + u')',
        v.account, RepaySign(kind) * amount);
    t.commit();
    return sdid;
}

void EditRepayment(DebtKind kind, qint32 sdid, const RepayValues& v)
{
    const Cents amount = requireValues(v.amount, v.account);
    Transaction t(DbConnection);
    const std::optional<StoredRepayment> old = readRepayment(kind, sdid);
    if (!old)
        throw DebtMissing();
    requireLoanCurrency(liveLoan(kind, old->loan), v.account);
    run(QStringLiteral("Update DebtDTL Set RAct=") + idText(v.account) + QStringLiteral(",RDate=") + dateText(v.date)
        + QStringLiteral(",RPerson=") + quoted(v.person) + QStringLiteral(",RSum=") + SqlCentsValue(amount)
        + QStringLiteral(",Remark=") + quoted(v.remark) + QStringLiteral(" Where SDID=") + idText(sdid));
    moveOver(old->account, old->amount, v.account, amount, RepaySign(kind));
    t.commit();
}

void DeleteRepayment(DebtKind kind, qint32 sdid)
{
    Transaction t(DbConnection);
    const std::optional<StoredRepayment> r = readRepayment(kind, sdid);
    if (!r || r->account <= 0)
        throw DebtMissing();
    move(r->account, -RepaySign(kind) * r->amount);
    run(QStringLiteral("Update DebtDTL Set RecStatus='D' Where SDID=") + idText(sdid));
    t.commit();
}

QString LoanListSql(DebtKind kind, bool all)
{
    // The view is named A here: the owner condition reads A.UserID.
    return QStringLiteral("select SID, PERSON, BDATE, MSUM, Bill, RTSum, BillNo, REASON from VDebtInfo A where ")
        + (all ? QString() : QStringLiteral("RTSum< MSUM and "))
        + QStringLiteral("BTYPE='") + QLatin1String(Twin(kind).btype) + QStringLiteral("' and A.UserID=")
        + quoted(MainCls().PubLoginID()) + QStringLiteral(" order by BDATE, SID");
}

QString RepaymentListSql(qint32 sid)
{
    return QStringLiteral("Select A.SDID,A.RDate,A.RSum,B.ANAME,A.RPerson,A.Remark from DEBTDTL A Left Join AccountInfo B"
                          " on A.RACT=B.ID Where A.SID=")
        + idText(sid) + QStringLiteral(" and (A.RecStatus<>'D' or A.RecStatus is Null) and A.UserID=")
        + quoted(MainCls().PubLoginID()) + QStringLiteral(" order by A.RDate, A.SDID");
}

} // namespace pellory::debts
