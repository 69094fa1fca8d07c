#pragma once
// The window for one repayment: 债务清还明细 (paying back money borrowed) or
// 债权归还明细 (receiving back money lent). The repayment list makes a new
// one for every add or change and reads SaveOK back.
#include "debts/DebtTwin.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pellory::debts {

class FrmDebtDDDtl : public QDialog {
    Q_OBJECT
public:
    explicit FrmDebtDDDtl(DebtKind kind, QWidget* parent = nullptr);

    DebtKind Kind() const { return kind_; }

    bool SaveOK = false;
    qint32 EditMode = 0;   // 0 adds a repayment, 1 changes the repayment RepayID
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

    void Form_Load();
    void FillForm();
    void CmdOk_Click();
    void CmdExit_Click();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool refuse(QWidget* box, const QString& text);

    DebtKind kind_;
    bool loaded_ = false;
    bool grown_ = false;
    bool saving_ = false;
};

} // namespace pellory::debts
