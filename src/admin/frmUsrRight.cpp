/*
 * Runs the user window: a tree of users under a single root node, an edit panel beside it, and a
 * row of commands. Form_Load fills the tree from UserStore::List. A double click or Enter on a
 * user node loads that user's row into the panel. The add, reset-password, save and delete
 * commands then move the panel between showing, adding and changing a user. IsEditMode and
 * passwordAsked_ carry the state between these calls: CmdOk_Click adds a user when IsEditMode is 0
 * and updates when it is 1, and it sends a password only when passwordAsked_ is set. Form_Load and
 * TreeView_DblClick enable the writing commands only for an administrator login.
 */
#include "admin/frmUsrRight.h"

#include "admin/AdminLook.h"
#include "admin/AdminMenus.h"
#include "admin/UserStore.h"
#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "core/MDIMain.h"
#include "platform/DbCause.h"
#include "platform/DbError.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pellory {

using namespace adminlook;

namespace {

// Each user node keeps its user id under this role, and its displayed text is the user name.
// Lookups go by the role, not by the text.
constexpr int kIdRole = Qt::UserRole;

// A database error only shows a message; each caller decides whether to stop afterwards.
void showError(const DbError& e)
{
    MsgBox(dbFailureText(e), mb::Critical);
}

} // namespace

frmUsrRight::frmUsrRight(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmUsrRight"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("用户信息"));

    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setToolTip(QStringLiteral("显示系统中所有的用户，双击某一个用户的头像可以修改该用户的信息！"));
    TreeView->setAccessibleName(QStringLiteral("用户清单"));
    TreeView->setExpandsOnDoubleClick(false);

    TxtUserID = NewBox(this, "TxtUserID");
    TxtUserID->setToolTip(QStringLiteral("由您指定的用户代号，用于系统登录！"));
    Label1 = NewBuddyLabel(this, "Label1", QStringLiteral("用户代号"), TxtUserID);
    // The user id box accepts only what the alphabet filter lets through, because the id is used
    // to sign in.
    ClsMainBase::InstallAlphabetFilter(TxtUserID);
    TxtUserName = NewBox(this, "TxtUserName");
    TxtUserName->setToolTip(QStringLiteral("比如姓名"));
    Label2 = NewBuddyLabel(this, "Label2", QStringLiteral("用户名称"), TxtUserName);
    TxtPWD = NewBox(this, "TxtPWD");
    TxtPWD->setToolTip(QStringLiteral("当前用户的密码！"));
    Lbl1 = NewBuddyLabel(this, "Lbl1", QStringLiteral("登录密码"), TxtPWD);
    TxtPWD2 = NewBox(this, "TxtPWD2");
    TxtPWD2->setToolTip(QStringLiteral("当前用户的密码！"));
    Lbl2 = NewBuddyLabel(this, "Lbl2", QStringLiteral("确认密码"), TxtPWD2);
    SetPasswordChar(TxtPWD, u'*');
    SetPasswordChar(TxtPWD2, u'*');
    LimitPasswordBox(TxtPWD);
    LimitPasswordBox(TxtPWD2);
    // The group code box is read-only, so its text is set by code, such as the chooser that
    // CmdSearch_Click hands this box to. TxtGroupID_Change looks up the group name as that text
    // changes.
    TxtGroupID = NewBox(this, "TxtGroupID", 4);
    TxtGroupID->setReadOnly(true);
    TxtGroupID->setToolTip(QStringLiteral("当前用户的权限级别，点击右边的望远镜可以选择！"));
    Label3 = NewBuddyLabel(this, "Label3", QStringLiteral("权限级别"), TxtGroupID);
    TxtGroupName = NewBox(this, "TxtGroupName");
    TxtGroupName->setReadOnly(true);
    TxtGroupName->setAccessibleName(QStringLiteral("组别名称"));
    CmdSearch = NewButton(this, "CmdSearch", QString());
    CmdSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    CmdSearch->setToolTip(QStringLiteral("点击望远镜可以选择当前用户的权限级别！"));
    CmdSearch->setAccessibleName(QStringLiteral("选择组别"));
    CmdAddnew = NewButton(this, "CmdAddnew", QStringLiteral("新增(&A)"));
    CmdAddnew->setToolTip(QStringLiteral("新增一个用户！"));
    CmdOk = NewButton(this, "CmdOk", QStringLiteral("保存(&S)"));
    CmdOk->setToolTip(QStringLiteral("保存当前用户信息！"));
    CmdChange = NewButton(this, "CmdChange", QStringLiteral("重设密码(&C)"));
    CmdChange->setToolTip(QStringLiteral("重新设置当前用户的密码！"));
    CmdDelete = NewButton(this, "CmdDelete", QStringLiteral("删除(&D)"));
    CmdDelete->setToolTip(QStringLiteral("删除当前用户！"));
    CmdCancel = NewButton(this, "CmdCancel", QStringLiteral("退出(&C)"));
    CmdCancel->setToolTip(QStringLiteral("退出当前界面！"));

    SetBoxColour(TxtUserID, kLockedColour);
    SetBoxColour(TxtUserName, kWhite);
    SetBoxColour(TxtGroupName, kLockedColour);
    // Reset-password and delete stay off until an administrator loads a user with
    // TreeView_DblClick.
    CmdChange->setEnabled(false);
    CmdDelete->setEnabled(false);

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(TxtUserID, 0, 1, 1, 3);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(TxtUserName, 1, 1, 1, 3);
    fields->addWidget(Lbl1, 2, 0);
    fields->addWidget(TxtPWD, 2, 1, 1, 3);
    fields->addWidget(Lbl2, 3, 0);
    fields->addWidget(TxtPWD2, 3, 1, 1, 3);
    fields->addWidget(Label3, 4, 0);
    fields->addWidget(TxtGroupID, 4, 1);
    fields->addWidget(TxtGroupName, 4, 2);
    fields->addWidget(CmdSearch, 4, 3);
    fields->setColumnStretch(2, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(TreeView, 1);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {CmdAddnew, CmdOk, CmdChange, CmdDelete, CmdCancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    // The lambda lets the Enter key handled in eventFilter share the same handler as a double
    // click.
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* node) { TreeView_DblClick(node); });
    // The filter makes Return or Enter on the tree act as a double click on the current node.
    TreeView->installEventFilter(this);
    connect(TxtGroupID, &QLineEdit::textChanged, this, &frmUsrRight::TxtGroupID_Change);
    connect(CmdSearch, &QPushButton::clicked, this, &frmUsrRight::CmdSearch_Click);
    connect(CmdAddnew, &QPushButton::clicked, this, &frmUsrRight::CmdAddnew_Click);
    connect(CmdOk, &QPushButton::clicked, this, &frmUsrRight::CmdOk_Click);
    connect(CmdChange, &QPushButton::clicked, this, &frmUsrRight::CmdChange_Click);
    connect(CmdDelete, &QPushButton::clicked, this, &frmUsrRight::CmdDelete_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &frmUsrRight::CmdCancel_Click);

    Form_Load();
}

void frmUsrRight::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!centred_) {
        centred_ = true;
        if (MDIMain* main = MDIMain::loaded())
            ClsMainBase::CenterForm(main, this);
    }
}

bool frmUsrRight::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            TreeView_DblClick(TreeView->currentItem());
            // The key is consumed, so the tree does not also handle it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QTreeWidgetItem* frmUsrRight::RootNode() const
{
    // The root is always the first top-level node, because Form_Load clears the tree before it
    // creates the root.
    return TreeView->topLevelItem(0);
}

QTreeWidgetItem* frmUsrRight::UserNode(const QString& id) const
{
    QTreeWidgetItem* root = RootNode();
    if (!root)
        return nullptr;
    // Ids are compared without case. For example, a node holding "admin" matches the id "ADMIN",
    // and the first match is returned.
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->data(0, kIdRole).toString().compare(id, Qt::CaseInsensitive) == 0)
            return root->child(i);
    return nullptr;
}

void frmUsrRight::addNode(const QString& id, const QString& name)
{
    auto* node = new QTreeWidgetItem(RootNode(), QStringList{name});
    node->setData(0, kIdRole, id);
    node->setIcon(0, style()->standardIcon(QStyle::SP_DesktopIcon));
}

void frmUsrRight::ClearUserFields()
{
    for (QLineEdit* box : {TxtUserID, TxtUserName, TxtPWD, TxtPWD2, TxtGroupID, TxtGroupName})
        box->clear();
}

void frmUsrRight::showPasswordRows(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Lbl1, TxtPWD, Lbl2, TxtPWD2})
        w->setVisible(on);
}

void frmUsrRight::Form_Load()
{
    // Reloading starts from empty boxes and an empty tree, so no node is left from a user who was
    // deleted or renamed in the meantime.
    ClearUserFields();
    TreeView->clear();
    auto* root = new QTreeWidgetItem(TreeView, QStringList{QStringLiteral("用户清单")});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirHomeIcon));
    root->setExpanded(true);
    try {
        // Column 0 of each listed row is the id and column 1 the name. A null name becomes empty
        // text through NulltoStr.
        const Recordset rs = UserStore::List();
        for (int r = 0; r < rs.RecordCount(); ++r)
            addNode(rs.at(r, 0).toString(), ClsMainBase::NulltoStr(rs.at(r, 1)));
    } catch (const DbError& e) {
        showError(e);
    }
    root->setExpanded(true);
    TreeView->setCurrentItem(root);
    // The panel resets to showing mode with no password asked, and with save and search off until
    // a user is loaded or add is pressed.
    IsEditMode = 1;
    passwordAsked_ = false;
    showPasswordRows(false);
    CmdAddnew->setEnabled(LoginIsAdministrator());
    CmdSearch->setEnabled(false);
    CmdOk->setEnabled(false);
}

void frmUsrRight::TreeView_DblClick(QTreeWidgetItem* node)
{
    // The root is known by its place, not by a key a user id could share.
    if (!node || !node->parent())
        return;
    // The user row is read again from the store instead of from the node, so the panel shows the
    // stored name and group.
    const QString id = node->data(0, kIdRole).toString();
    Recordset rs;
    try {
        rs = UserStore::Row(id);
    } catch (const DbError& e) {
        showError(e);
        return;
    }
    // A user deleted elsewhere since the list was loaded yields no row, and the panel is left as
    // it was.
    if (rs.RecordCount() == 0)
        return;
    IsEditMode = 1;
    passwordAsked_ = false;
    TxtUserID->setText(rs.at(0, QStringLiteral("USERID")).toString());
    TxtUserName->setText(ClsMainBase::NulltoStr(rs.at(0, QStringLiteral("USERNAME"))));
    TxtGroupID->setText(ClsMainBase::NulltoStr(rs.at(0, QStringLiteral("GROUPID"))));
    TxtPWD->clear();
    TxtPWD2->clear();
    showPasswordRows(false);
    // An administrator can save, choose a group, reset the password and delete. Add is turned off
    // while an existing user is shown, so a save updates that user.
    if (LoginIsAdministrator()) {
        for (QPushButton* b : {CmdOk, CmdSearch, CmdChange, CmdDelete})
            b->setEnabled(true);
        CmdAddnew->setEnabled(false);
    } else {
        // A user who is not an administrator gets a placeholder in the password box and no save.
        TxtPWD->setText(QStringLiteral("********"));
        CmdOk->setEnabled(false);
    }
    // The id is the key for Update and Delete, so it is locked while an existing user is shown.
    TxtUserID->setEnabled(false);
    SetBoxColour(TxtUserID, kLockedColour);
    TxtUserName->setFocus();
}

void frmUsrRight::CmdAddnew_Click()
{
    // Adding sets both state flags: IsEditMode 0 makes CmdOk_Click add a user, and passwordAsked_
    // makes it require a password typed twice.
    IsEditMode = 0;
    passwordAsked_ = true;
    TxtUserID->setEnabled(true);
    ClearUserFields();
    showPasswordRows(true);
    CmdSearch->setEnabled(true);
    SetBoxColour(TxtUserID, kWhite);
    TxtUserID->setFocus();
    CmdAddnew->setEnabled(false);
    CmdOk->setEnabled(true);
}

void frmUsrRight::CmdChange_Click()
{
    // The reset only reveals the empty password rows. Nothing is written until CmdOk_Click sends
    // the new password to UserStore::Update.
    CmdChange->setEnabled(false);
    passwordAsked_ = true;
    TxtPWD->clear();
    TxtPWD2->clear();
    showPasswordRows(true);
    TxtPWD->setFocus();
}

void frmUsrRight::TxtGroupID_Change()
{
    const QString code = TxtGroupID->text();
    // The name is looked up only when the code has exactly 4 characters. Shorter text leaves the
    // group name box unchanged.
    if (code.size() != 4)
        return;
    try {
        // When no group has this code, the name box keeps its earlier text.
        if (const auto name = GroupStore::NameOf(Trim(code)))
            TxtGroupName->setText(*name);
    } catch (const DbError& e) {
        showError(e);
    }
}

void frmUsrRight::refuse(QLineEdit* box, const QString& text)
{
    MsgBox(text, mb::Exclamation);
    Mark(box);
}

void frmUsrRight::CmdOk_Click()
{
    // The mode is read once at the start, so the checks and the write below agree on add versus
    // update.
    const bool adding = IsEditMode == 0;
    // A change needs the user it changes: after a delete the boxes are
    // empty, and a save would change nobody yet report success.
    if (Trim(TxtUserID->text()).isEmpty())
        return refuse(TxtUserID, QStringLiteral("请输入用户帐号！"));
    if (Trim(TxtUserName->text()).isEmpty())
        return refuse(TxtUserName, QStringLiteral("请输入用户名称！"));
    // The password is required only when one was asked for. A plain update leaves the stored
    // password untouched.
    if (passwordAsked_ && Trim(TxtPWD->text()).isEmpty())
        return refuse(TxtPWD, QStringLiteral("请输入用户密码！"));
    if (passwordAsked_) {
        if (const QString tooLong = PasswordLengthRefusal(TxtPWD->text()); !tooLong.isEmpty())
            return refuse(TxtPWD, tooLong);
    }
    const QString id = Trim(TxtUserID->text());
    const QString name = Trim(TxtUserName->text());
    const QString group = Trim(TxtGroupID->text());
    try {
        // The group is checked against the store even when the box is empty. An unknown group
        // colours the group code box as refused.
        if (!GroupStore::IsLive(group)) {
            MsgBox(QStringLiteral("没有找到这个组别！"), mb::Exclamation);
            SetBoxColour(TxtGroupID, kRefusedColour);
            return;
        }
        if (passwordAsked_) {
            // A new password is typed twice, so that a slip cannot lock the
            // user out.
            if (Trim(TxtPWD2->text()).isEmpty())
                return refuse(TxtPWD2, QStringLiteral("请再次输入用户密码！"));
            if (Trim(TxtPWD2->text()) != Trim(TxtPWD->text()))
                return refuse(TxtPWD2, QStringLiteral("两次输入的用户密码不一致！"));
        }
        if (adding) {
            // The store reports a taken id instead of throwing, so the user can choose another id
            // and save again.
            if (UserStore::Add(id, name, TxtPWD->text(), group) == UserStore::AddResult::IdTaken)
                return refuse(TxtUserID, QStringLiteral("已经有该用户代号，请更换！"));
            // The node is added only after the store accepted the row, so the tree never shows a
            // user the store refused.
            addNode(id, name);
            SetBoxColour(TxtUserID, kLockedColour);
            MsgBox(QStringLiteral("成功增加用户信息!"), mb::Information);
        } else if (IsEditMode == 1) {
            UserStore::Update(id, name, group,
                              passwordAsked_ ? std::optional<QString>(TxtPWD->text()) : std::nullopt);
            MsgBox(QStringLiteral("成功修改用户信息!"), mb::Information);
        }
    } catch (const DbError& e) {
        showError(e);
        return;
    }
    // After a successful save the panel empties, and only add stays enabled until another user is
    // loaded.
    CmdOk->setEnabled(false);
    CmdAddnew->setEnabled(true);
    CmdChange->setEnabled(false);
    CmdDelete->setEnabled(false);
    showPasswordRows(false);
    passwordAsked_ = false;
    ClearUserFields();
}

void frmUsrRight::CmdDelete_Click()
{
    const QString id = Trim(TxtUserID->text());
    // With empty boxes there is nobody to delete, so the click does nothing.
    if (id.isEmpty())
        return;
    try {
        // Delivered users cannot be deleted. This is checked before the confirmation is asked.
        if (UserStore::IsDelivered(id)) {
            MsgBox(QStringLiteral("不能删除系统记录!"), mb::Critical);
            return;
        }
        if (MsgBox(QStringLiteral("确定要删除<") + Trim(TxtUserName->text()) + QStringLiteral(">吗?"),
                   mb::YesNo | mb::Question)
            != mb::Yes)
            return;
        // The administrator check comes after the confirmation, so a refused user answers the
        // question first.
        if (!LoginIsAdministrator()) {
            MsgBox(QStringLiteral("对不起，管理员才能删除这条记录!"), mb::Critical);
            return;
        }
        // The node is removed only after Delete returned without an error, so the tree and the
        // store stay in step.
        UserStore::Delete(id);
    } catch (const DbError& e) {
        showError(e);
        return;
    }
    // Deleting a QTreeWidgetItem removes it from the tree. When no node matches the id, UserNode
    // returns nullptr and the delete does nothing.
    delete UserNode(id);
    ClearUserFields();
}

void frmUsrRight::CmdSearch_Click()
{
    // Without a loaded MDIMain, no group chooser opens.
    if (MDIMain* main = MDIMain::loaded())
        admin::ShowGroup(*main, QStringLiteral("SL"), TxtGroupID);
}

void frmUsrRight::CmdCancel_Click()
{
    placedWidget(this)->close();
}

} // namespace pellory
