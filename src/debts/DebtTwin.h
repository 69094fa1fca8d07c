#pragma once
// Borrowed (a debt) and lent (a credit): everything in which the two kinds of
// loan differ, so that each pair of twin windows is one class given one of
// the two tables below.
#include <QString>

namespace pellory::debts {

enum class DebtKind { Borrowed, Lent };

struct DebtTwin {
    DebtKind kind;
    const char* btype;            // Debt.BTYPE
    const char* enOut;            // DebtDtl.EnOut of its repayments

    // Loan list.
    const char* listName;
    const char* listCaption;      // caption and title label
    const char* listPersonHead;
    const char* listBillNoHead;
    const char* payBackCaption;
    const char* deleteRefusal1;   // a loan with live repayments
    const char* deleteRefusal2;
    const char* tipGrid;
    const char* tipAll;
    const char* tipAdd;
    const char* tipEdit;
    const char* tipDelete;
    const char* tipPayBack;

    // Window for one loan.
    const char* loanName;
    const char* loanCaption;
    const char* wizardCaption;    // opened from the main window's wizard menu
    const char* loanAccountLabel;
    const char* loanAccountRefusal;
    const char* loanPersonLabel;
    const char* loanPersonRefusal;
    const char* tipBill;
    const char* tipLoanAct;
    const char* tipLoanDate;
    const char* tipLoanPerson;
    const char* tipLoanMsum;
    const char* tipReason;
    const char* tipLoanRemark;    // nullptr: none
    const char* tipLoanOk;
    bool currencyFixedOnEdit;

    // Repayment list of one loan.
    const char* repListName;
    const char* repListCaption;
    const char* repListAccountHead;
    const char* repListPersonHead;
    const char* tipRepAdd;
    const char* tipRepEdit;
    const char* tipRepDelete;

    // Window for one repayment.
    const char* repName;
    const char* repCaption;
    const char* repAccountLabel;
    const char* repAccountRefusal;
    const char* repPersonLabel;
    const char* tipRepAct;
    const char* tipRepMsum;
    const char* tipRepDate;
    const char* tipRepPerson;
    const char* tipRepRemark;
    const char* tipRepOk;
};

const DebtTwin& Twin(DebtKind kind);

// A text of the tables above (UTF-8) as the windows show it.
inline QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace pellory::debts
