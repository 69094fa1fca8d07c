#pragma once
// The window for one repayment: 债务清还明细 (paying back money borrowed) or
// 债权归还明细 (receiving back money lent). The repayment list makes a new
// one for every add or change and reads SaveOK back.
#include "debts/DebtDialog.h"
#include "debts/DebtTwin.h"

#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pellory::debts {

class FrmDebtDDDtl : public DebtEditDialog {
    Q_OBJECT
public:
    explicit FrmDebtDDDtl(DebtKind kind, QWidget* parent = nullptr);

    DebtKind Kind() const { return kind_; }

    // EditMode 0 adds a repayment, 1 changes the repayment RepayID.
    qint32 RepayID = 0;
    qint32 DebtID = 0;
    QString DebtBill;      // the loan's currency code: only its accounts are offered

    QComboBox* CboAct;
    QLineEdit* TxtMsum;
    QDateEdit* DTBdate;
    QLabel* LblPerson;
    QLineEdit* TxtPerson;
    QLineEdit* TxtRemark;
    QPushButton* CmdOk;
    QPushButton* CmdExit;

    void Form_Load() override;
    void FillForm();
    void CmdOk_Click();

private:
    void save();

    DebtKind kind_;
};

} // namespace pellory::debts
