#pragma once
// The dialog that brings a deleted account back: an administrator picks a
// user, one of that user's deleted accounts, and restores it together with
// the records its deletion hid. Balances do not move.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace pellory {

class FrmRestore : public QDialog {
    Q_OBJECT
public:
    explicit FrmRestore(QWidget* parent = nullptr);

    // True once an account was restored.
    bool IsRestored = false;

    QLabel* Label1;
    QComboBox* CboUserID;
    QLabel* Label2;
    QComboBox* CboAct;
    QPushButton* CmdOk;
    QPushButton* CmdExit;

    void Form_Load();
    void CboUserID_Click();
    void CboAct_Click();
    void CmdOk_Click();
    void CmdExit_Click();

    // Shows a fresh dialog modally over parent; true when it restored an
    // account. What the account list's restore command runs.
    static bool Run(QWidget* parent);
};

} // namespace pellory
