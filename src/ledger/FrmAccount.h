#pragma once
// The account list: the signed-in user's live accounts with a total row, and
// the commands to add, edit and delete them. Administrators keep no accounts
// of their own; they alone get the command that brings deleted accounts back.
#include <QWidget>

#include <functional>

class QPushButton;

namespace pellory {

class FlexGrid;
class FrmAccountInfo;

class FrmAccount : public QWidget {
    Q_OBJECT
public:
    explicit FrmAccount(QWidget* parent = nullptr);

    FlexGrid* GrdData;
    QPushButton* CmdAddnew;
    QPushButton* CmdEdit;
    QPushButton* CmdDelete;
    QPushButton* CmdRestore;
    QPushButton* CmdExit;

    // The window that brings deleted accounts back, shown modally; true when
    // it restored any. The restore command stays unavailable until one is
    // installed.
    static std::function<bool(QWidget* parent)>& RestoreDialog();

    // Sizes and places the window, then loads the list.
    void Form_Load();
    // Reloads the list and its total row.
    void LoadList();

    void CmdAddnew_Click();
    void CmdEdit_Click();
    void CmdDelete_Click();
    void CmdRestore_Click();
    void CmdExit_Click();

private:
    // Shows the account dialog modally; true when it saved.
    bool runDialog(const QString& opMode, const QString& accountId);
};

} // namespace pellory
