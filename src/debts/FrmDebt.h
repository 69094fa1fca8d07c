#pragma once
// The loan list: 债务管理 (money borrowed) or 债权管理 (money lent), one shared
// window per kind, not modal. It lists the signed-in user's loans that are
// not fully repaid (all of them with 全部记录 ticked), and adds, changes and
// deletes loans and opens the repayment list of the selected loan.
#include "debts/DebtTwin.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace pellory {
class FlexGrid;
}

namespace pellory::debts {

class FrmDebt : public QWidget {
    Q_OBJECT
public:
    explicit FrmDebt(DebtKind kind, QWidget* parent = nullptr);

    DebtKind Kind() const { return kind_; }

    enum Column { ColID = 1, ColPerson, ColDate, ColAmount, ColBill, ColRepaid, ColBillNo, ColReason };

    FlexGrid* GrdData;
    QCheckBox* ChkAll;
    QPushButton* CmdAddnew;
    QPushButton* CmdEdit;
    QPushButton* CmdDelete;
    QPushButton* CmdRefresh;
    QPushButton* CmdPayBack;
    QPushButton* CmdExit;
    QLabel* LblTitle;

    // Centres the window, unticks 全部记录 and lists the open loans (also
    // after every change).
    void Form_Load();

    void ChkAll_Click();
    void CmdRefresh_Click();
    void CmdAddnew_Click();
    void CmdEdit_Click();
    void CmdDelete_Click();
    void CmdPayBack_Click();
    void CmdExit_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(bool all);
    void growIn();
    // The selected loan's row, 0 when no loan row is current.
    int currentLoanRow() const;

    DebtKind kind_;
    bool placed_ = false;
    bool grown_ = false;
};

} // namespace pellory::debts
