#pragma once
// The dialog that creates or edits one account: name, type, bank, number,
// currency, opening date, holder, balance and remark. The account list sets
// the mode and the account before showing it and reads back whether it saved.
#include "platform/Amount.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pellory {

class FrmAccountInfo : public QDialog {
    Q_OBJECT
public:
    explicit FrmAccountInfo(QWidget* parent = nullptr);

    // "AddNew" or "Edit".
    QString OpMode;
    // The account to edit; emptied when the dialog closes.
    QString AccountID;
    // True after a save, false after "退出".
    bool IsSaved = false;

    QLineEdit* TxtAName;
    QComboBox* CboAccountType;
    QListWidget* LstAccountType;
    QComboBox* CboBank;
    QListWidget* LstBank;
    QLineEdit* TxtAccount;
    QComboBox* CboBill;
    QListWidget* LstBill;
    QDateEdit* DTPsDate;
    QLineEdit* TxtPerson;
    QLineEdit* TxtMsum;
    QLineEdit* TxtRemark;
    QPushButton* CmdOk;
    QPushButton* CmdExit;

    // Fills the lists and, for an edit, the boxes; showing the dialog runs it
    // when the opener has not.
    void Form_Load();
    void CmdOk_Click();
    void CmdExit_Click();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadAccount();

    bool loaded_ = false;
    bool animated_ = false;
    // The balance of the account being edited as stored, and the text the
    // box showed for it: saved unchanged, the account keeps that balance,
    // whatever its size.
    Cents storedBalance_ = 0;
    QString shownBalance_;
};

} // namespace pellory
