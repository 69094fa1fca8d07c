/*
 * Builds and runs the password change window for the user who was signed in when it opened. The
 * constructor lays out two read-only identity boxes and three masked password boxes, fills them
 * from MainCls() and keeps the id in userId_. Every later check and write names that id.
 * CmdOk_Click checks the old password against UserStore before it looks at the new one, then
 * stores the new one with UserStore::SetPassword and closes the window. A refusal shows a message
 * and puts focus back on the box at fault. A database error shows a critical message and leaves
 * the window open.
 */
#include "admin/frmSysUserPSW.h"

#include "admin/AdminLook.h"
#include "admin/UserStore.h"
#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/MDIMain.h"
#include "platform/DbCause.h"
#include "platform/DbError.h"
#include "platform/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellory {

using namespace adminlook;

frmSysUserPSW::frmSysUserPSW(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSysUserPSW"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("更改密码"));

    TxtUserID = NewBox(this, "TxtUserID");
    Label1 = NewBuddyLabel(this, "Label1", QStringLiteral("用户代号"), TxtUserID);
    TxtUserName = NewBox(this, "TxtUserName");
    Label2 = NewBuddyLabel(this, "Label2", QStringLiteral("用户名称"), TxtUserName);
    txtOldPSW = NewBox(this, "txtOldPSW");
    txtOldPSW->setToolTip(QStringLiteral("请输入此用户代号的旧密码！"));
    Label3 = NewBuddyLabel(this, "Label3", QStringLiteral("旧密码"), txtOldPSW);
    txtNewPSW = NewBox(this, "txtNewPSW");
    txtNewPSW->setToolTip(QStringLiteral("请输入新的密码！"));
    Label4 = NewBuddyLabel(this, "Label4", QStringLiteral("新密码"), txtNewPSW);
    txtRePSW = NewBox(this, "txtRePSW");
    txtRePSW->setToolTip(QStringLiteral("请再次输入新的密码！"));
    Label5 = NewBuddyLabel(this, "Label5", QStringLiteral("确  认"), txtRePSW);
    CmdOk = NewButton(this, "CmdOk", QStringLiteral("确定  "), true);
    CmdOk->setToolTip(QStringLiteral("更改用户代号的密码！"));
    CmdCancel = NewButton(this, "CmdCancel", QStringLiteral("退出  "), true);
    CmdCancel->setToolTip(QStringLiteral("退出当前界面！"));

    // The identity boxes only show who is changing the password; they are read-only and coloured
    // as locked, so the user cannot be switched from here.
    for (QLineEdit* box : {TxtUserID, TxtUserName}) {
        box->setReadOnly(true);
        SetBoxColour(box, kLockedColour);
    }
    for (QLineEdit* box : {txtOldPSW, txtNewPSW, txtRePSW})
        SetPasswordChar(box, u'*');
    // Only the two new-password boxes get the length limit; the old-password box must accept
    // whatever password is stored now.
    LimitPasswordBox(txtNewPSW);
    LimitPasswordBox(txtRePSW);

    auto* grid = new QGridLayout;
    const QList<QPair<QLabel*, QLineEdit*>> rows = {
        {Label1, TxtUserID}, {Label2, TxtUserName}, {Label3, txtOldPSW}, {Label4, txtNewPSW}, {Label5, txtRePSW}};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(rows[r].first, r, 0);
        grid->addWidget(rows[r].second, r, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(340, 240);

    connect(CmdOk, &QPushButton::clicked, this, &frmSysUserPSW::CmdOk_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &frmSysUserPSW::CmdCancel_Click);

    // The id is read once, here, so a sign-in under another user while the window is open does not
    // change whose password is checked and set.
    userId_ = MainCls().PubLoginID();
    TxtUserID->setText(userId_);
    TxtUserName->setText(MainCls().PubLoginName());
    // Focus starts on the old password because the check in CmdOk_Click looks at that box first.
    txtOldPSW->setFocus();
}

void frmSysUserPSW::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window is centred only on its first show, so a window the user has moved stays where it
    // was when it is shown again. Without a loaded MDIMain, no centring is done.
    if (!centred_) {
        centred_ = true;
        if (MDIMain* main = MDIMain::loaded())
            ClsMainBase::CenterForm(main, this);
    }
}

void frmSysUserPSW::refuse(QLineEdit* box, const QString& text)
{
    // Every refusal ends the click: the message is shown, focus moves to the box at fault, and
    // nothing is written.
    MsgBox(text, mb::Exclamation);
    box->setFocus();
}

void frmSysUserPSW::CmdOk_Click()
{
    // The old password is checked for emptiness without trimming, because blanks can be part of a
    // stored password.
    if (txtOldPSW->text().isEmpty())
        return refuse(txtOldPSW, QStringLiteral("请输入旧密码"));
    try {
        // The old password is checked before the new one is validated, so a user who types a wrong
        // old password is told that first. NoUser means the signed-in id no longer has a row.
        switch (UserStore::CheckPassword(userId_, txtOldPSW->text())) {
        case UserStore::PasswordCheck::NoUser:
            return refuse(txtOldPSW, QStringLiteral("找不到用户<") + userId_ + QStringLiteral(">，请重新登录！"));
        case UserStore::PasswordCheck::Wrong: return refuse(txtOldPSW, QStringLiteral("旧密码不正确"));
        case UserStore::PasswordCheck::Right: break;
        }
        // Blanks alone would store an empty password that nobody could type.
        if (Trim(txtNewPSW->text()).isEmpty())
            return refuse(txtNewPSW, QStringLiteral("请输入新密码"));
        // PasswordLengthRefusal returns empty text when the length is accepted. Otherwise it
        // returns the message to show.
        if (const QString tooLong = PasswordLengthRefusal(txtNewPSW->text()); !tooLong.isEmpty())
            return refuse(txtNewPSW, tooLong);
        if (txtRePSW->text().isEmpty())
            return refuse(txtRePSW, QStringLiteral("请重新输入一次新密码"));
        if (txtNewPSW->text() != txtRePSW->text())
            return refuse(txtRePSW, QStringLiteral("两个新密码不一致"));
        // A false result means no row matched userId_, so this case gets the same sign-in-again
        // message as NoUser above.
        if (!UserStore::SetPassword(userId_, txtNewPSW->text()))
            return refuse(txtOldPSW, QStringLiteral("找不到用户<") + userId_ + QStringLiteral(">，请重新登录！"));
    } catch (const DbError& e) {
        // A database failure is reported and the window stays open with the typed text, so the
        // user can try again.
        MsgBox(dbFailureText(e), mb::Critical);
        return;
    }
    MsgBox(QStringLiteral("更改密码成功"), mb::Exclamation);
    // The window is closed through placedWidget, so a window embedded in the main frame closes as
    // a whole. WA_DeleteOnClose then frees the window.
    placedWidget(this)->close();
}

void frmSysUserPSW::CmdCancel_Click()
{
    placedWidget(this)->close();
}

} // namespace pellory
