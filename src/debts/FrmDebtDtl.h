#pragma once
// The window for one loan: 债务登记 (money borrowed) or 债权登记 (money
// lent). It adds a loan or changes one and moves its account through the
// debt store. The loan lists use one shared window per kind; the wizard menu
// items make a fresh one each time.
#include "debts/DebtDialog.h"
#include "debts/DebtTwin.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pellory::debts {

class FrmDebtDtl : public DebtEditDialog {
    Q_OBJECT
public:
    explicit FrmDebtDtl(DebtKind kind, QWidget* parent = nullptr);

    // The shared window of this kind, created on first use.
    static FrmDebtDtl& Default(DebtKind kind);

    DebtKind Kind() const { return kind_; }

    // Set by the opener with EditMode (0 adds a loan, 1 changes the loan
    // DebtID); SaveOK read back after the window closes.
    qint32 DebtID = 0;

    QComboBox* CboBill;
    QComboBox* CboAct;
    QDateEdit* DTBdate;
    QLabel* LblPerson;
    QLineEdit* TxtPerson;
    QLineEdit* TxtMsum;
    QLineEdit* TxtReason;
    QLineEdit* TxtRemark;
    QPushButton* CmdOk;
    QPushButton* CmdExit;

    // Fills the lists and boxes for this opening, from nothing (add) or from
    // the loan (change); showing the window runs it when the opener has not.
    void Form_Load() override;
    void FillForm();
    void CmdOk_Click();

private:
    void fillAccounts();
    void save();

    DebtKind kind_;
};

} // namespace pellory::debts
