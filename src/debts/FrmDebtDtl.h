#pragma once
// The window for one loan: 债务登记 (money borrowed) or 债权登记 (money
// lent). It adds a loan or changes one and moves its account through the
// debt store. The loan lists use one shared window per kind; the wizard menu
// items make a fresh one each time.
#include "debts/DebtTwin.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pellory::debts {

class FrmDebtDtl : public QDialog {
    Q_OBJECT
public:
    explicit FrmDebtDtl(DebtKind kind, QWidget* parent = nullptr);

    // The shared window of this kind, created on first use.
    static FrmDebtDtl& Default(DebtKind kind);

    DebtKind Kind() const { return kind_; }

    // Set by the opener; SaveOK read back after the window closes.
    bool SaveOK = false;
    qint32 EditMode = 0;   // 0 adds a loan, 1 changes the loan DebtID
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
    void Form_Load();
    void FillForm();
    void CmdOk_Click();
    void CmdExit_Click();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fillAccounts();
    bool refuse(QWidget* box, const QString& text);

    DebtKind kind_;
    bool loaded_ = false;
    bool grown_ = false;
    bool saving_ = false;
};

} // namespace pellory::debts
