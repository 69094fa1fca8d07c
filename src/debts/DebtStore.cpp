/*
 * Runs the SQL behind loans (Debt) and repayments (DebtDtl) on the shared DbConnection. Each write
 * checks the amount and the account before opening a Transaction. Inside the transaction it reads
 * the stored row, writes the new row, moves the affected account balances in whole cents, and
 * commits last; anything thrown earlier skips the commit. The readers return recordsets filtered
 * by kind, live state and signed-in user, except the single-row readers.
 */
#include "debts/DebtStore.h"

#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/SqlPieces.h"
#include "platform/Connection.h"

#include <optional>

namespace pellory::debts {

namespace {

// Built once at start-up, and added to every statement that must see live rows only.
const QString kLive = LiveRecord();

// Every row of these tables belongs to the signed-in user; the statement
// ends in this condition and its last value is the user's id.
const QString kOwner = QStringLiteral(" and UserID=?");

// Fetched on each call and bound as the value of kOwner's placeholder.
QString login()
{
    return MainCls().PubLoginID();
}

void run(const QString& sql, const Connection::Params& values)
{
    DbConnection.ExecuteNonQuery(sql, values);
}

// One balance move by signed whole cents, both bound: no amount can turn
// the statement into something else.
void move(qint32 account, Cents delta)
{
    MoveBalance(DbConnection, account, delta);
}

Cents requireAmount(Cents amount)
{
    // The bound is widened to Cents before it is multiplied by 100. An amount of 0 or less is
    // refused, and 1 cent is the smallest accepted.
    if (amount <= 0 || amount > static_cast<Cents>(kMaxAmount) * 100)
        throw std::invalid_argument("the amount of a loan or repayment must be at least one cent and within kMaxAmount");
    return amount;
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
    // The values bind in placeholder order: sid, the kind's btype, then the login. Bact, Msum and
    // Bill are then read by position 0, 1 and 2.
    const Recordset rs = DbConnection.Execute(QStringLiteral("Select Bact,Msum,Bill From Debt Where SID=? and BTYPE=? and ")
                                                  + kLive + kOwner,
                                              {sid, Twin(kind).btype, login()});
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
    // EnOut of the kind keeps a repayment of the other kind from matching.
    const Recordset rs = DbConnection.Execute(QStringLiteral("Select SID,RAct,RSum From DebtDtl Where SDID=? and EnOut=? and ")
                                                  + kLive + kOwner,
                                              {sdid, Twin(kind).enOut, login()});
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
    // The comparison ignores case, so "usd" matches "USD". An unknown account gives "", which
    // matches only a loan whose currency is empty.
    if (AccountCurrency(account).compare(loan.currency, Qt::CaseInsensitive) != 0)
        throw CurrencyMismatch();
}

// The amount as kept, refusing one of 0 or less and a row without an account
// before anything is written.
Cents requireValues(Cents amount, qint32 account)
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
qint32 insertMoving(const QString& sql, const Connection::Params& values, qint32 account, Cents delta)
{
    run(sql, values);
    // The id is read right after the insert, before the balance move runs another statement.
    const qint32 id = static_cast<qint32>(DbConnection.LastInsertId());
    move(account, delta);
    return id;
}

// A changed row: its stored amount goes back off its stored account, then
// the new amount moves the new account. Both moves always run: an unchanged
// save cancels out.
void moveOver(qint32 oldAccount, Cents oldAmount, qint32 account, Cents amount, int sign)
{
    // For a borrowed loan (sign +1) moved from account 3 at 500 cents to account 4 at 700 cents,
    // account 3 drops by 500 and account 4 rises by 700. With the same account and amount, the two
    // moves are −500 and +500.
    move(oldAccount, -sign * oldAmount);
    move(account, sign * amount);
}

} // namespace

int LoanSign(DebtKind kind)
{
    // Borrowing raises the account and lending lowers it.
    return kind == DebtKind::Borrowed ? 1 : -1;
}

int RepaySign(DebtKind kind)
{
    return -LoanSign(kind);
}

bool HasLiveRepayment(qint32 sid)
{
    const QString sql = QStringLiteral("Select SDID From DebtDtl Where SID=? and ") + kLive + kOwner;
    // Only existence matters, so one row is enough.
    return DbConnection.Execute(sql + QStringLiteral(" limit 1"), {sid, login()}).RecordCount() > 0;
}

qint32 AddLoan(DebtKind kind, const LoanValues& v)
{
    // Bad values are refused before any transaction opens.
    const Cents amount = requireValues(v.amount, v.account);
    Transaction t(DbConnection);
    const qint32 sid = insertMoving(
        QStringLiteral("Insert Into Debt (BTYPE,Person,Bdate,Bact,Msum,Reason,Remark,RecStatus,UserID,Bill) "
                       "values (?,?,?,?,?,?,?,'',?,?)"),
        {Twin(kind).btype, Trim(v.person), DateText(v.date), v.account, CentsToDouble(amount), Trim(v.reason),
         Trim(v.remark), login(), Trim(v.currency)},
        v.account, LoanSign(kind) * amount);
    t.commit();
    return sid;
}

void EditLoan(DebtKind kind, qint32 sid, const LoanValues& v)
{
    const Cents amount = requireValues(v.amount, v.account);
    Transaction t(DbConnection);
    const StoredLoan old = liveLoan(kind, sid);
    // An empty currency keeps the stored one. A different currency is allowed only while the loan
    // has no live repayment; for example, "usd" against a stored "USD" counts as no change.
    const QString currency = Trim(v.currency).isEmpty() ? old.currency : Trim(v.currency);
    if (currency.compare(old.currency, Qt::CaseInsensitive) != 0 && HasLiveRepayment(sid))
        throw CurrencyLocked();
    // No owner condition is needed here: liveLoan has already checked owner and live state inside
    // this transaction.
    run(QStringLiteral("Update Debt Set Bill=?,Person=?,Bdate=?,Bact=?,Msum=?,Reason=?,Remark=? Where SID=?"),
        {currency, Trim(v.person), DateText(v.date), v.account, CentsToDouble(amount), Trim(v.reason), Trim(v.remark),
         sid});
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
    // Returns before any write and without committing.
    if (HasLiveRepayment(sid))
        return LoanDelete::HasRepayments;
    run(QStringLiteral("Update debt Set RecStatus='D' where sid=?"), {sid});
    // A lent loan of 1000 cents has sign −1, so its account gets −(−1)×1000 = +1000 back.
    move(loan->account, -LoanSign(kind) * loan->amount);
    t.commit();
    return LoanDelete::Deleted;
}

qint32 AddRepayment(DebtKind kind, qint32 sid, const RepayValues& v)
{
    const Cents amount = requireValues(v.amount, v.account);
    Transaction t(DbConnection);
    // The loan must be live and of the account's currency before anything is inserted.
    requireLoanCurrency(liveLoan(kind, sid), v.account);
    const qint32 sdid = insertMoving(
        QStringLiteral("Insert Into DebtDtl (SID,EnOut,RAct,RDate,RPerson,RSum,Remark,RecStatus,UserID) "
                       "values (?,?,?,?,?,?,?,'',?)"),
        {sid, Twin(kind).enOut, v.account, DateText(v.date), Trim(v.person), CentsToDouble(amount), Trim(v.remark),
         login()},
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
    // The currency is checked against the loan the stored repayment belongs to, so a change cannot
    // move a repayment to another loan.
    requireLoanCurrency(liveLoan(kind, old->loan), v.account);
    run(QStringLiteral("Update DebtDTL Set RAct=?,RDate=?,RPerson=?,RSum=?,Remark=? Where SDID=?"),
        {v.account, DateText(v.date), Trim(v.person), CentsToDouble(amount), Trim(v.remark), sdid});
    moveOver(old->account, old->amount, v.account, amount, RepaySign(kind));
    t.commit();
}

void DeleteRepayment(DebtKind kind, qint32 sdid)
{
    Transaction t(DbConnection);
    const std::optional<StoredRepayment> r = readRepayment(kind, sdid);
    if (!r || r->account <= 0)
        throw DebtMissing();
    // The move and the mark happen in the same transaction, so their order does not matter to a
    // reader after the commit.
    move(r->account, -RepaySign(kind) * r->amount);
    run(QStringLiteral("Update DebtDTL Set RecStatus='D' Where SDID=?"), {sdid});
    t.commit();
}

Recordset LoanList(DebtKind kind, bool all)
{
    // The view is named A here: the owner condition reads A.UserID.
    return DbConnection.Execute(
        QStringLiteral("select SID, PERSON, BDATE, MSUM, Bill, RTSum, BillNo, REASON from VDebtInfo A where ")
            + (all ? QString() : QStringLiteral("RTSum< MSUM and "))
            + QStringLiteral("BTYPE=? and A.UserID=? order by BDATE, SID"),
        {Twin(kind).btype, login()});
}

Recordset RepaymentList(qint32 sid)
{
    // The left join keeps a repayment whose account row is gone, with a null ANAME.
    return DbConnection.Execute(
        QStringLiteral("Select A.SDID,A.RDate,A.RSum,B.ANAME,A.RPerson,A.Remark from DEBTDTL A Left Join AccountInfo B"
                       " on A.RACT=B.ID Where A.SID=? and ")
            + LiveRecord(QStringLiteral("A")) + QStringLiteral(" and A.UserID=? order by A.RDate, A.SDID"),
        {sid, login()});
}

Recordset LoanRow(qint32 sid)
{
    // No owner or live condition applies: any stored row is returned.
    return DbConnection.Execute(QStringLiteral("Select * from Debt Where SID=?"), {sid});
}

Recordset RepaymentRow(qint32 sdid)
{
    return DbConnection.Execute(QStringLiteral("Select * from DebtDtl Where SDID=?"), {sdid});
}

Recordset Currencies()
{
    // No owner condition is used, so the same currencies are listed for every user.
    return DbConnection.Execute(QStringLiteral("SELECT acode,ANAME FROM ACT WHERE LEFT(ACODE,2)='20' and ") + kLive
                                + QStringLiteral(" order by acode"));
}

Recordset AccountsInCurrency(const QString& currency)
{
    return DbConnection.Execute(QStringLiteral("select ID,AName from accountinfo Where Bill=? and ") + kLive + kOwner
                                    + QStringLiteral(" order by ID"),
                                {Trim(currency), login()});
}

QString AccountCurrency(qint32 account)
{
    const Recordset rs = DbConnection.Execute(QStringLiteral("Select Bill From AccountInfo where ID=?"), {account});
    // No matching account gives an empty string.
    return rs.RecordCount() == 0 ? QString() : ClsMainBase::NulltoStr(rs.at(0, 0)).trimmed();
}

} // namespace pellory::debts
