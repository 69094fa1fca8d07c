#pragma once
// The repayment list of one loan: 债务清还列表 or 债权归还列表. It lists the
// loan's live repayments with what is repaid and what is still owed, and
// adds, changes and deletes repayments. The loan list makes a new one each
// time and reloads itself when SaveOK comes back true.
#include "debts/DebtDialog.h"
#include "debts/DebtTwin.h"

#include <QString>

class QLabel;
class QPushButton;

namespace pellory {
class FlexGrid;
}

namespace pellory::debts {

class FrmDebtDDtl : public DebtDialog {
    Q_OBJECT
public:
    explicit FrmDebtDDtl(DebtKind kind, QWidget* parent = nullptr);

    DebtKind Kind() const { return kind_; }

    // True once a repayment was added, changed or deleted here.
    bool SaveOK = false;
    qint32 DebtID = 0;
    double DebtSum = 0;    // the loan's amount as the loan list showed it
    QString DebtBill;      // the loan's currency code

    enum Column { ColID = 1, ColDate = 2, ColAmount = 3, ColAccount = 4, ColPerson = 5, ColRemark = 6 };

    // The buttons act on the current row; the grid itself has no click or
    // double-click command.
    FlexGrid* GrdData;
    QLabel* LblSum;
    QLabel* LblRemain;
    QPushButton* CmdAddnew;
    QPushButton* CmdEdit;
    QPushButton* CmdDelete;
    QPushButton* CmdExit;

    // Lists the repayments and works out the two totals (after every change too).
    void Form_Load() override;
    // The total of the amounts listed.
    double SumALL() const;

    void CmdAddnew_Click();
    void CmdEdit_Click();
    void CmdDelete_Click();
    void CmdExit_Click();

private:
    qint32 currentId() const;
    bool runRepayment(qint32 editMode, qint32 id);

    DebtKind kind_;
};

} // namespace pellory::debts
