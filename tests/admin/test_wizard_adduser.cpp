// The add-user wizard: its group lists, its checks and refusals, the user it
// adds, and the road from the administrator's sign-in to the new user's.
#include "admin/AdminMenus.h"
#include "admin/FrmWizard_AddUser.h"
#include "core/FormHelpers.h"
#include "core/test_mdimain_fixture.h"
#include "support/KeyTyping.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace pellory;
using namespace pellory::test;

namespace {

// Texts for the wizard's four boxes and the row to pick in CboItem. The default picks the first
// group, and -1 picks none.
struct Typed {
    QString id, name, password, again;
    int group = 0;
};

// Main-window fixture with two more groups: 0003 is live and 0004 is marked D, so the lists can
// show that deleted groups are left out.
class WizardTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        env->exec(QStringLiteral("insert into IGroup (GroupID,GroupName) values ('0003','访客')"));
        env->exec(QStringLiteral("insert into IGroup (GroupID,GroupName,RecStatus) values ('0004','已删','D')"));
    }

    static void fill(FrmWizard_AddUser& w, const Typed& t)
    {
        w.TxtUserID->setText(t.id);
        w.TxtUserName->setText(t.name);
        w.TxtPWD->setText(t.password);
        w.TxtPWD2->setText(t.again);
        // The group is chosen by its row in the combo, not by its code; LstItem holds the codes
        // row for row.
        w.CboItem->setCurrentIndex(t.group);
    }
    // Counts every IUser row, deleted ones included.
    int users() { return env->scalar(QStringLiteral("select count(*) from IUser")).toInt(); }
};

TEST_F(WizardTest, LoadListsTheLiveGroupsByCodeAndChoosesTheFirst)
{
    FrmWizard_AddUser w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("增加新用户向导"));
    EXPECT_EQ(w.FraA->title(), QStringLiteral("增加新用户"));
    EXPECT_EQ(w.LblA->text(), QStringLiteral("1.请输入您想创建的用户帐号，如ABC"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("4.请输入该用户密码，在下面两个框内填相同的密码"));
    EXPECT_EQ(w.CmdOk->text(), QStringLiteral("确定  "));
    EXPECT_EQ(w.CmdExit->text(), QStringLiteral("退出  "));
    QStringList names, codes;
    for (int i = 0; i < w.CboItem->count(); ++i)
        names << w.CboItem->itemText(i);
    for (int i = 0; i < w.LstItem->count(); ++i)
        codes << w.LstItem->item(i)->text();
    // 0004 is missing from both lists because it is marked D; names and codes line up row by row,
    // ordered by code.
    EXPECT_EQ(names, (QStringList{QStringLiteral("系统管理员"), QStringLiteral("普通用户"), QStringLiteral("访客")}));
    EXPECT_EQ(codes, (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
    EXPECT_EQ(w.CboItem->currentIndex(), 0);
    EXPECT_EQ(w.LstItem->currentRow(), 0);
    // The code list stays hidden; it only pairs each combo row with its group code.
    EXPECT_TRUE(w.LstItem->isHidden());

    const struct {
        QLineEdit* box;
        int limit;
        bool hidden;
    } boxes[] = {{w.TxtUserID, 8, false}, {w.TxtUserName, 20, false}, {w.TxtPWD, 8, true}, {w.TxtPWD2, 8, true}};
    for (const auto& b : boxes) {
        EXPECT_EQ(b.box->maxLength(), b.limit) << b.box->objectName().toStdString();
        EXPECT_EQ(b.box->echoMode() == QLineEdit::Password, b.hidden) << b.box->objectName().toStdString();
    }
    // The mask character is read through the box's own style, and it must be an asterisk.
    EXPECT_EQ(w.TxtPWD->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, w.TxtPWD), int(u'*'));
}

// Each refusal names what is missing or wrong and marks the box to correct;
// nothing is written.
TEST_F(WizardTest, RefusalsMarkTheBoxToCorrect)
{
    // ZED exists only as a deleted user; the last case shows that its id is still taken.
    addUser(QStringLiteral("ZED"), QStringLiteral("zz"), QStringLiteral("0002"), QStringLiteral("D"));
    const struct {
        const char* what;
        Typed typed;
        QString message;
        const char* marked;
    } cases[] = {
        {"no id", {QStringLiteral(" "), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1")},
         QStringLiteral("请输入用户帐号！"), "TxtUserID"},
        {"no name", {QStringLiteral("ZS"), QStringLiteral("  "), QStringLiteral("1"), QStringLiteral("1")},
         QStringLiteral("请输入用户名称！"), "TxtUserName"},
        {"no password", {QStringLiteral("ZS"), QStringLiteral("张三"), QStringLiteral(" "), QStringLiteral("1")},
         QStringLiteral("请输入用户密码！"), "TxtPWD"},
        {"no confirmation", {QStringLiteral("ZS"), QStringLiteral("张三"), QStringLiteral("1"), QString()},
         QStringLiteral("请再次输入用户密码！"), "TxtPWD2"},
        {"letter case differs", {QStringLiteral("ZS"), QStringLiteral("张三"), QStringLiteral("abc"), QStringLiteral("ABC")},
         QStringLiteral("两次输入的用户密码不一致！"), "TxtPWD2"},
        {"id of a live user", {QStringLiteral("admin"), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1")},
         QStringLiteral("已经有该用户代号，请更换！"), "TxtUserID"},
        {"id of a deleted user", {QStringLiteral("ZED"), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral(" 1 ")},
         QStringLiteral("已经有该用户代号，请更换！"), "TxtUserID"},
    };
    const int before = users();
    // A new wizard is made each round, so no colour or focus left by an earlier refusal carries
    // over.
    for (const auto& c : cases) {
        boxes.boxes.clear();
        FrmWizard_AddUser w;
        w.show();
        // The last row's confirmation, " 1 ", differs from "1" only by spaces, which the compare
        // ignores, so that row reaches the id check. The abc and ABC row shows that letter case is
        // not ignored.
        fill(w, c.typed);
        w.CmdOk_Click();
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes.boxes[0].text, c.message) << c.what;
        EXPECT_EQ(boxes.boxes[0].style, mb::Exclamation) << c.what;
        auto* marked = w.findChild<QLineEdit*>(QLatin1String(c.marked));
        // The refused box holds the focus with all of its text selected, ready to be typed over.
        EXPECT_EQ(w.focusWidget(), marked) << c.what;
        EXPECT_EQ(marked->selectedText(), marked->text()) << c.what;
        EXPECT_EQ(marked->palette().color(QPalette::Base), kRefusedColour) << c.what;
        // A refusal leaves the wizard open.
        EXPECT_TRUE(w.isVisible()) << c.what;
        // The next change gives the box its usual colour back.
        marked->setText(marked->text() + u'X');
        EXPECT_NE(marked->palette().color(QPalette::Base), kRefusedColour) << c.what;
    }
    // No refused case wrote a row.
    EXPECT_EQ(users(), before);
}

TEST_F(WizardTest, AddsTheUserInTheChosenGroupAndCloses)
{
    FrmWizard_AddUser* w = new FrmWizard_AddUser;
    // ShowNew puts the wizard in an MDI subwindow; a QPointer to that subwindow shows whether it
    // gets deleted.
    main->ShowNew(w);
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_TRUE(sub);
    // Index 2 is the third live group, 0003. The name and the password carry spaces that the saved
    // values no longer have.
    fill(*w, {QStringLiteral("tom"), QStringLiteral(" O'Brien "), QStringLiteral(" &b "), QStringLiteral("&b"), 2});
    w->CmdOk_Click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("成功增加用户信息!"));
    EXPECT_EQ(boxes.boxes[0].style, mb::Information);
    const Recordset rs =
        DbConnection.Execute(QStringLiteral("select USERID,USERNAME,PSWORD,GROUPID,Sys,RecStatus from IUser where USERID='tom'"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.at(0, 0).toString(), QStringLiteral("tom"));
    EXPECT_EQ(rs.at(0, 1).toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(rs.at(0, 2).toString(), ModMain::EncodePassword(QStringLiteral("&b")));
    EXPECT_EQ(rs.at(0, 3).toString(), QStringLiteral("0003"));
    // Sys and RecStatus are both left NULL for the new user.
    EXPECT_TRUE(rs.at(0, 4).isNull());
    EXPECT_TRUE(rs.at(0, 5).isNull());
    // Success closes the wizard: once deferred deletions run, its subwindow is gone.
    flushDeletes();
    EXPECT_TRUE(sub.isNull());
}

TEST_F(WizardTest, WithoutALiveGroupNoUserIsAdded)
{
    // With every group marked D, the combo has no entries.
    env->exec(QStringLiteral("update IGroup set RecStatus='D'"));
    FrmWizard_AddUser w;
    EXPECT_EQ(w.CboItem->count(), 0);
    // Index -1 leaves no group chosen.
    fill(w, {QStringLiteral("TOM"), QStringLiteral("汤姆"), QStringLiteral("1"), QStringLiteral("1"), -1});
    const int before = users();
    w.CmdOk_Click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // Only the kind of box is checked: it is a warning, and not the success message.
    EXPECT_EQ(boxes.boxes[0].style, mb::Exclamation);
    EXPECT_NE(boxes.boxes[0].text, QStringLiteral("成功增加用户信息!"));
    EXPECT_EQ(users(), before);
}

TEST_F(WizardTest, AFailingInsertShowsTheDatabasesWordsAndNoSuccess)
{
    // A trigger makes every insert into IUser abort with the given words.
    env->exec(QStringLiteral("create trigger full_disk before insert on IUser begin select raise(abort, 'disk is full'); end"));
    FrmWizard_AddUser w;
    w.show();
    fill(w, {QStringLiteral("TOM"), QStringLiteral("汤姆"), QStringLiteral("1"), QStringLiteral("1"), 1});
    w.CmdOk_Click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("disk is full"))) << boxes.lastText().toStdString();
    // The wizard stays open after the failed insert.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from IUser where USERID='TOM'")), QStringLiteral("0"));
    // No transaction is left open after the failure.
    EXPECT_EQ(DbConnection.TransactionDepth(), 0);
}

TEST_F(WizardTest, TheIdBoxTakesLettersOnly)
{
    FrmWizard_AddUser w;
    typeText(w.TxtUserID, QStringLiteral("ab1c"));
    EXPECT_EQ(w.TxtUserID->text(), QStringLiteral("abc"));
    // The dropped digit raises one box asking for letters, while the letters around it stay.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("请输入字母！"));
}

// What a new administrator does first, as the README tells it.
TEST_F(WizardTest, AnAdministratorAddsAUserWhoThenSignsIn)
{
    // Connects the admin menus to their windows; the last line of the test wires menuAddUser to
    // nullptr again.
    admin::WireMenus();
    // Before anyone signs in, the add-user menu is off.
    EXPECT_FALSE(main->menuAddUser->isEnabled());
    signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
    EXPECT_EQ(main->Panel(1)->text(), QStringLiteral("欢迎您，系统管理员"));
    ASSERT_TRUE(main->menuAddUser->isEnabled());

    main->menuAddUser->trigger();
    // Each trigger opens a wizard of its own, unlike the user window's menu, which shows only one.
    main->menuAddUser->trigger();
    const QList<FrmWizard_AddUser*> wizards = main->mdiArea->findChildren<FrmWizard_AddUser*>();
    ASSERT_EQ(wizards.size(), 2) << "a new wizard per click";
    FrmWizard_AddUser* w = wizards.first();
    // Centred in the main window's client area.
    const QWidget* frame = w->parentWidget();
    // Only the horizontal centre is compared, within one pixel to allow for rounding.
    EXPECT_NEAR(frame->geometry().center().x(), main->mdiArea->viewport()->rect().center().x(), 1);

    // typeText sends the id through the same key filter a user meets.
    typeText(w->TxtUserID, QStringLiteral("tom"));
    w->TxtUserName->setText(QStringLiteral("汤姆"));
    // The group is picked by its shown name rather than by its row.
    w->CboItem->setCurrentIndex(w->CboItem->findText(QStringLiteral("普通用户")));
    w->TxtPWD->setText(QStringLiteral("Secret"));
    w->TxtPWD2->setText(QStringLiteral("Secret"));
    w->CmdOk->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("成功增加用户信息!"));

    // The id box is cleared before typing, in case the sign-in frame opens holding an id.
    FrmLoginFrame login(*main);
    login.txtLoginID->clear();
    typeText(login.txtLoginID, QStringLiteral("tom"));
    // The password typed as secret is accepted for one saved as Secret, though the wizard's own
    // confirmation refused a difference in case.
    typeText(login.txtLoginPwd, QStringLiteral("secret"));
    login.CmdOk->click();
    // The signed-in id reads back in upper case although tom was typed.
    EXPECT_EQ(MainCls().PubLoginID(), QStringLiteral("TOM"));
    EXPECT_EQ(main->Panel(1)->text(), QStringLiteral("欢迎您，汤姆"));
    // An ordinary user's sign-in turns off all three admin menus.
    EXPECT_FALSE(main->menuAddUser->isEnabled());
    EXPECT_FALSE(main->menuGroup->isEnabled());
    EXPECT_FALSE(main->menuRight->isEnabled());
    // His sign-in closed the administrator's wizard.
    flushDeletes();
    EXPECT_TRUE(main->mdiArea->findChildren<FrmWizard_AddUser*>().isEmpty());
    // menuAddUser is wired to nullptr so that later tests do not meet this test's wiring.
    MDIMain::WireMenu(QStringLiteral("menuAddUser"), nullptr);
}

} // namespace
