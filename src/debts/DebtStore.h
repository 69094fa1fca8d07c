#pragma once
// The statements behind the loan and repayment windows: adding, changing and
// deleting a loan (Debt) or one of its repayments (DebtDtl), each with the
// relative move of AccountInfo.Msum that keeps the account in step.
//
// The sign of every move follows one table (see LoanSign/RepaySign): money
// borrowed comes into its account and goes out again with each repayment;
// money lent goes out of its account and comes back with each repayment. A
// move adds a signed delta of whole cents to the balance taken to its cent,
// so no amount can turn the statement into something else and the balance
// stays a cents figure after any number of moves.
//
// Every action is one transaction on the shared connection: a refused
// statement leaves neither a row without its move nor a move without its row,
// and its DbError reaches the caller. The old account and amount of a change
// or delete are read inside that transaction from the stored row, never taken
// from what a window showed.
#include "debts/DebtTwin.h"
#include "platform/Amount.h"
#include "platform/Recordset.h"

#include <QDate>
#include <QString>
#include <stdexcept>

namespace pellory::debts {

// +1 when adding a loan of this kind raises its account, -1 when it lowers it.
int LoanSign(DebtKind kind);
// The same for a repayment: always the opposite of its loan.
int RepaySign(DebtKind kind);

struct LoanValues {
    QString person;
    QDate date;
    qint32 account = 0;      // AccountInfo.ID
    Cents amount = 0;        // at least one cent, at most kMaxAmount
    QString reason;
    QString remark;
    QString currency;        // act.acode of the currency; "" on a change keeps the loan's
};

struct RepayValues {
    qint32 account = 0;      // AccountInfo.ID
    Cents amount = 0;        // at least one cent, at most kMaxAmount
    QDate date;
    QString person;
    QString remark;
};

// The loan or repayment is not a live row of this kind of the signed-in
// user (deleted meanwhile, someone else's, or never there). Nothing was written.
class DebtMissing : public std::runtime_error {
public:
    DebtMissing() : std::runtime_error("loan or repayment missing") {}
};

// A change of a loan's currency while it has live repayments: their sums
// would then add two currencies. Nothing was written.
class CurrencyLocked : public std::runtime_error {
public:
    CurrencyLocked() : std::runtime_error("the loan has repayments in its currency") {}
};

// A repayment into an account of another currency than its loan's.
class CurrencyMismatch : public std::runtime_error {
public:
    CurrencyMismatch() : std::runtime_error("the account's currency is not the loan's") {}
};

// Adds a loan of the signed-in user and moves its account; returns its SID.
qint32 AddLoan(DebtKind kind, const LoanValues& v);
// Writes v over the loan sid: the stored amount goes back off the stored
// account, then the new amount moves the new account.
void EditLoan(DebtKind kind, qint32 sid, const LoanValues& v);

enum class LoanDelete { Deleted, HasRepayments };
// Marks the loan deleted and moves its account back by the stored amount;
// refused (nothing written) while the loan has a live repayment. Throws
// DebtMissing when the loan or its account cannot be found.
LoanDelete DeleteLoan(DebtKind kind, qint32 sid);

// Whether the loan has a live repayment of the signed-in user.
bool HasLiveRepayment(qint32 sid);

// Adds a repayment to the live loan sid and moves its account; returns its
// SDID. Throws CurrencyMismatch for an account of another currency.
qint32 AddRepayment(DebtKind kind, qint32 sid, const RepayValues& v);
// Writes v over the repayment sdid and moves the stored amount back on the
// stored account before the new amount moves the new one.
void EditRepayment(DebtKind kind, qint32 sdid, const RepayValues& v);
// Moves the stored amount back on the stored account and marks the
// repayment deleted.
void DeleteRepayment(DebtKind kind, qint32 sdid);

// The loan list: the loans of the signed-in user of this kind, only those
// not fully repaid unless all, by date then id.
Recordset LoanList(DebtKind kind, bool all);
// The repayment list of one loan, by date then id; a repayment into an
// account deleted later is listed too.
Recordset RepaymentList(qint32 sid);
// The stored row of one loan or repayment, whatever its state, for a window
// to show.
Recordset LoanRow(qint32 sid);
Recordset RepaymentRow(qint32 sdid);
// The live currencies (acode, name), and the live accounts (ID, AName) of the
// signed-in user in one currency.
Recordset Currencies();
Recordset AccountsInCurrency(const QString& currency);
// An account's currency, trimmed; "" for no such account.
QString AccountCurrency(qint32 account);

} // namespace pellory::debts
