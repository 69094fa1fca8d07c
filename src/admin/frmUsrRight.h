#pragma once
// The user window: every live user in a tree, and for an administrator the
// commands to add a user, change a user's name and group, set a new password
// and delete a user. A clear password is never shown or kept: a change
// without a new password leaves the stored one as it is.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pellory {

class frmUsrRight : public QWidget {
    Q_OBJECT
public:
    explicit frmUsrRight(QWidget* parent = nullptr);

    // 0 while a new user is entered, 1 while a user is shown or changed.
    int IsEditMode = 1;

    QTreeWidget* TreeView;
    QLabel* Label1;
    QLineEdit* TxtUserID;
    QLabel* Label2;
    QLineEdit* TxtUserName;
    QLabel* Lbl1;
    QLineEdit* TxtPWD;
    QLabel* Lbl2;
    QLineEdit* TxtPWD2;
    QLabel* Label3;
    QLineEdit* TxtGroupID;
    QLineEdit* TxtGroupName;
    QPushButton* CmdSearch;
    QPushButton* CmdAddnew;
    QPushButton* CmdOk;
    QPushButton* CmdChange;
    QPushButton* CmdDelete;
    QPushButton* CmdCancel;

    // The tree's root: the first top-level node, whatever the users' ids.
    QTreeWidgetItem* RootNode() const;
    // The node of a user id, or nullptr.
    QTreeWidgetItem* UserNode(const QString& id) const;

    void Form_Load();
    void TreeView_DblClick(QTreeWidgetItem* node);
    void CmdAddnew_Click();
    void CmdChange_Click();
    void CmdOk_Click();
    void CmdDelete_Click();
    void CmdSearch_Click();
    void CmdCancel_Click();
    void TxtGroupID_Change();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClearUserFields();
    void showPasswordRows(bool on);
    void refuse(QLineEdit* box, const QString& text);
    void addNode(const QString& id, const QString& name);

    // A new password was asked for (add, or a reset of a shown user).
    bool passwordAsked_ = false;
    bool centred_ = false;
};

} // namespace pellory
