/*
 * Builds the add-user window and adds one user from it. A group box holds four numbered steps (id,
 * name, group, password typed twice) above the OK and exit buttons. LoadGroups fills the group
 * choice from GroupStore::List: the names go into CboItem and the codes into the hidden LstItem at
 * the same rows, so the combo's index picks the code that gets stored. On OK, CmdOk_Click checks
 * the boxes in a fixed order and stops at the first failure, then hands the user to
 * UserStore::Add. The window deletes itself when closed and is centred on the main window at its
 * first showing only.
 */
#include "admin/FrmWizard_AddUser.h"

#include "platform/DbCause.h"
#include "admin/AdminLook.h"
#include "admin/UserStore.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "core/MDIMain.h"
#include "core/ModMain.h"
#include "platform/Accessible.h"
#include "platform/MessageBox.h"
#include "platform/KeyFilter.h"
#include "platform/WindowLifetime.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellory {

namespace {

// Turns word wrap on so that a long step, such as step 4, breaks over several lines instead of
// widening the window.
QLabel* stepLabel(QWidget* parent, const char* name, const QString& text)
{
    QLabel* label = NewLabel(parent, name, text);
    label->setWordWrap(true);
    return label;
}

} // namespace

FrmWizard_AddUser::FrmWizard_AddUser(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmWizard_AddUser"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("增加新用户向导"));

    FraA = new QGroupBox(QStringLiteral("增加新用户"), this);
    FraA->setObjectName(QStringLiteral("FraA"));
    LblA = stepLabel(FraA, "LblA", QStringLiteral("1.请输入您想创建的用户帐号，如ABC"));
    TxtUserID = adminlook::NewBox(FraA, "TxtUserID", 8);
    ClsMainBase::InstallAlphabetFilter(TxtUserID);
    LblB = stepLabel(FraA, "LblB", QStringLiteral("2.请输入该用户的名称，如张三"));
    TxtUserName = adminlook::NewBox(FraA, "TxtUserName", 20);
    Label1 = stepLabel(FraA, "Label1", QStringLiteral("3.请选择该用户所属的组别"));
    CboItem = new QComboBox(FraA);
    SwallowTypedKeys(CboItem);
    CboItem->setObjectName(QStringLiteral("CboItem"));
    LstItem = new QListWidget(FraA);
    LstItem->setObjectName(QStringLiteral("LstItem"));
    // Never shown. It only carries the group codes, one per row, matching the names in CboItem.
    LstItem->hide();
    Label2 = stepLabel(FraA, "Label2", QStringLiteral("4.请输入该用户密码，在下面两个框内填相同的密码"));
    TxtPWD = adminlook::NewBox(FraA, "TxtPWD", 8);
    SetPasswordChar(TxtPWD, u'*');
    TxtPWD2 = adminlook::NewBox(FraA, "TxtPWD2", 8);
    SetPasswordChar(TxtPWD2, u'*');
    LimitPasswordBox(TxtPWD);
    LimitPasswordBox(TxtPWD2);
    CmdOk = adminlook::NewButton(this, "CmdOk", QStringLiteral("确定  "), true);
    CmdExit = adminlook::NewButton(this, "CmdExit", QStringLiteral("退出  "), true);
    connect(CmdOk, &QPushButton::clicked, this, &FrmWizard_AddUser::CmdOk_Click);
    connect(CmdExit, &QPushButton::clicked, this, [this] { placedWidget(this)->close(); });

    auto* steps = new QVBoxLayout(FraA);
    steps->addWidget(LblA);
    steps->addWidget(TxtUserID);
    steps->addWidget(LblB);
    steps->addWidget(TxtUserName);
    steps->addWidget(Label1);
    steps->addWidget(CboItem);
    steps->addWidget(Label2);
    steps->addWidget(TxtPWD);
    steps->addWidget(TxtPWD2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FraA);
    layout->addLayout(buttons);
    setTabOrder(TxtUserID, TxtUserName);
    setTabOrder(TxtUserName, CboItem);
    setTabOrder(CboItem, TxtPWD);
    setTabOrder(TxtPWD, TxtPWD2);
    setTabOrder(TxtPWD2, CmdOk);
    setTabOrder(CmdOk, CmdExit);
    resize(400, 380);

    LoadGroups();
    LblA->setBuddy(TxtUserID);
    LblB->setBuddy(TxtUserName);
    Label1->setBuddy(CboItem);
    Label2->setBuddy(TxtPWD);
    // TxtPWD2 is the only box with no buddy label (Label2 belongs to TxtPWD), so it gets its
    // accessible name here.
    TxtPWD2->setAccessibleName(QStringLiteral("再次输入密码"));
    NameLabelledBoxes(this);
}

void FrmWizard_AddUser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centres the window only at its first showing, so a window the user has moved stays where it
    // is when shown again. With no main window loaded it stays where it opened.
    if (!centred_) {
        centred_ = true;
        if (MDIMain* main = MDIMain::loaded())
            ClsMainBase::CenterForm(main, this);
    }
}

void FrmWizard_AddUser::LoadGroups()
{
    const Recordset rs = GroupStore::List();
    LstItem->clear();
    CboItem->clear();
    // Column 0 of each row (the group code) goes to LstItem and column 1 (the name) goes to
    // CboItem. This keeps row n of both lists pointing at the same group.
    for (int row = 0; row < rs.RecordCount(); ++row) {
        LetEventsRunInHandler();
        LstItem->addItem(ClsMainBase::NulltoStr(rs.at(row, 0)));
        CboItem->addItem(ClsMainBase::NulltoStr(rs.at(row, 1)));
    }
    // With no groups both lists stay empty and CboItem's index stays -1. CmdOk_Click then shows
    // the no-group message.
    if (rs.RecordCount() > 0) {
        LstItem->setCurrentRow(0);
        CboItem->setCurrentIndex(0);
    }
}

// Shows the warning before marking the box. Every caller returns straight after, so only the first
// failing check is reported.
void FrmWizard_AddUser::refuse(QLineEdit* box, const QString& text)
{
    MsgBox(text, mb::Exclamation);
    adminlook::Mark(box);
}

void FrmWizard_AddUser::CmdOk_Click()
{
    // An id is the user's login: without one the user could never sign in.
    if (Trim(TxtUserID->text()).isEmpty())
        return refuse(TxtUserID, QStringLiteral("请输入用户帐号！"));
    if (Trim(TxtUserName->text()).isEmpty())
        return refuse(TxtUserName, QStringLiteral("请输入用户名称！"));
    if (Trim(TxtPWD->text()).isEmpty())
        return refuse(TxtPWD, QStringLiteral("请输入用户密码！"));
    // PasswordLengthRefusal returns empty text for an allowed length; otherwise it returns the
    // message to show.
    if (const QString tooLong = PasswordLengthRefusal(TxtPWD->text()); !tooLong.isEmpty())
        return refuse(TxtPWD, tooLong);
    const int groupRow = CboItem->currentIndex();
    if (Trim(TxtPWD2->text()).isEmpty())
        return refuse(TxtPWD2, QStringLiteral("请再次输入用户密码！"));
    // Both entries are trimmed before the comparison, so "ab " matches "ab".
    if (Trim(TxtPWD2->text()) != Trim(TxtPWD->text()))
        return refuse(TxtPWD2, QStringLiteral("两次输入的用户密码不一致！"));
    // A user without a live group would belong to nobody's rights.
    if (groupRow < 0 || groupRow >= LstItem->count()) {
        // This check covers an empty group list (index -1) as well as a combo row that has no code
        // row in LstItem.
        MsgBox(QStringLiteral("没有可选的用户组别，请先增加用户组别！"), mb::Exclamation);
        CboItem->setFocus();
        return;
    }
    try {
        // Stores the group code taken from LstItem at the combo's row, not the shown name. IdTaken
        // leaves the window open with the id box marked.
        if (UserStore::Add(Trim(TxtUserID->text()), Trim(TxtUserName->text()), TxtPWD->text(),
                           Trim(LstItem->item(groupRow)->text()))
            == UserStore::AddResult::IdTaken)
            return refuse(TxtUserID, QStringLiteral("已经有该用户代号，请更换！"));
    } catch (const DbError& e) {
        // The window stays open with its entries filled in, so the user can try again.
        MsgBox(dbFailureText(e), mb::Exclamation);
        return;
    }
    MsgBox(QStringLiteral("成功增加用户信息!"), mb::Information);
    // Runs only after the success message is dismissed.
    placedWidget(this)->close();
}

} // namespace pellory
