// The password change window: its checks in order, the old password checked
// the way sign-in checks it, the new one stored so that sign-in takes it, and
// the window changing only the user it opened for.
#include "admin/frmSysUserPSW.h"
#include "admin_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace pellory::test {
namespace {

class PasswordWindowTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        // A password whose stored form does not decode back to it.
        addUser("TOM", "abcdefgz", "0002", QString(), "汤姆");
        ASSERT_TRUE(signsIn("TOM", "abcdefgz"));
        boxes.boxes.clear();
    }
    bool signsIn(const QString& id, const QString& password)
    {
        MainCls().PubLoginID(QString());
        signIn(id, password);
        return MainCls().PubLoginID().compare(id, Qt::CaseInsensitive) == 0;
    }
    static void fill(frmSysUserPSW& w, const QString& old, const QString& fresh, const QString& again)
    {
        w.txtOldPSW->setText(old);
        w.txtNewPSW->setText(fresh);
        w.txtRePSW->setText(again);
    }
};

TEST_F(PasswordWindowTest, ChecksInOrderAndWritesNothingWhenRefused)
{
    const QString stored = userField("TOM", "PSWORD");
    frmSysUserPSW w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "更改密码");
    EXPECT_EQ(w.TxtUserID->text(), "TOM");
    EXPECT_EQ(w.TxtUserName->text(), "汤姆");
    EXPECT_TRUE(w.TxtUserID->isReadOnly());
    EXPECT_EQ(w.txtOldPSW->echoMode(), QLineEdit::Password);
    const struct {
        const char* what;
        QString old, fresh, again, message;
        const char* focus;
    } cases[] = {
        {"no old password", "", "n", "n", "请输入旧密码", "txtOldPSW"},
        {"wrong old password", "abcdefga", "n", "n", "旧密码不正确", "txtOldPSW"},
        {"blanks as old password", "  ", "n", "n", "旧密码不正确", "txtOldPSW"},
        {"no new password", "abcdefgz", "", "n", "请输入新密码", "txtNewPSW"},
        {"blanks as new password", "abcdefgz", "   ", "   ", "请输入新密码", "txtNewPSW"},
        {"no confirmation", "abcdefgz", "n", "", "请重新输入一次新密码", "txtRePSW"},
        {"confirmation differs", "abcdefgz", "new", "NEW", "两个新密码不一致", "txtRePSW"},
        {"confirmation differs in blanks", "abcdefgz", "new", "new ", "两个新密码不一致", "txtRePSW"},
    };
    for (const auto& c : cases) {
        boxes.boxes.clear();
        fill(w, c.old, c.fresh, c.again);
        w.CmdOk_Click();
        EXPECT_EQ(texts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(boxes.boxes.back().style, mb::Exclamation) << c.what;
        EXPECT_EQ(w.focusWidget()->objectName(), c.focus) << c.what;
        EXPECT_TRUE(w.isVisible()) << c.what;
    }
    EXPECT_EQ(userField("TOM", "PSWORD"), stored);
}

// The change takes an old password exactly when sign-in takes it: letter
// case and blanks around it count the same in both.
TEST_F(PasswordWindowTest, TheOldPasswordIsCheckedAsSignInChecksIt)
{
    const QString first = userField("TOM", "PSWORD");
    for (const QString old : {"abcdefgz", "ABCDEFGZ", " abcdefgz ", "abcdefg"}) {
        const bool signInTakes = signsIn("TOM", old);
        ASSERT_TRUE(signsIn("TOM", "abcdefgz"));
        boxes.boxes.clear();
        frmSysUserPSW w;
        fill(w, old, " next ", " next ");
        w.CmdOk_Click();
        EXPECT_EQ(texts(), QStringList{signInTakes ? "更改密码成功" : "旧密码不正确"}) << old.toStdString();
        EXPECT_EQ(boxes.boxes.back().style, mb::Exclamation);
        EXPECT_EQ(userField("TOM", "PSWORD"), signInTakes ? ModMain::EncodePassword("next") : first);
        // Back to the first password for the next round.
        env->exec(QStringLiteral("update IUser set PSWORD='%1' where USERID='TOM'").arg(ModMain::FixSqlQuote(first)));
    }
}

TEST_F(PasswordWindowTest, TheNewPasswordSignsInAndTheWindowCloses)
{
    main->menuChgPWD->trigger();
    main->menuChgPWD->trigger();
    ASSERT_EQ(main->mdiArea->findChildren<frmSysUserPSW*>().size(), 1);
    frmSysUserPSW* w = main->mdiArea->findChild<frmSysUserPSW*>();
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    // Its encoding holds a quote.
    fill(*w, "abcdefgz", "a%bc", "a%bc");
    w->CmdOk->click();
    EXPECT_EQ(texts(), QStringList{"更改密码成功"});
    flushDeletes();
    EXPECT_TRUE(frame.isNull());
    EXPECT_FALSE(signsIn("TOM", "abcdefgz"));
    EXPECT_TRUE(signsIn("TOM", "A%BC"));
}

// A window left open by one user changes that user's password only, even
// after someone else signed in.
TEST_F(PasswordWindowTest, AnOpenWindowChangesOnlyTheUserItWasOpenedFor)
{
    addUser("ANN", "annpw", "0002", QString(), "安");
    const QString annStored = userField("ANN", "PSWORD");
    frmSysUserPSW w;
    ASSERT_TRUE(signsIn("ANN", "annpw"));
    boxes.boxes.clear();
    fill(w, "annpw", "x", "x");
    w.CmdOk_Click();
    EXPECT_EQ(texts(), QStringList{"旧密码不正确"});
    fill(w, "abcdefgz", "x", "x");
    w.CmdOk_Click();
    EXPECT_EQ(userField("TOM", "PSWORD"), ModMain::EncodePassword("x"));
    EXPECT_EQ(userField("ANN", "PSWORD"), annStored);
}

TEST_F(PasswordWindowTest, AUserWhoseRowIsGoneIsToldSo)
{
    frmSysUserPSW w;
    env->exec("delete from IUser where USERID='TOM'");
    fill(w, "abcdefgz", "x", "x");
    w.CmdOk_Click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(texts().front(), "更改密码成功");
    EXPECT_NE(texts().front(), "旧密码不正确");
    EXPECT_TRUE(texts().front().contains("TOM"));
}

} // namespace
} // namespace pellory::test
