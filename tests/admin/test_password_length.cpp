// Every window that sets a password takes no more than the sign-in box takes,
// so every password a window accepts signs in: typing stops at the limit, a
// longer paste is refused with a box, and the longest password accepted is
// the one sign-in takes.
#include "admin/FrmWizard_AddUser.h"
#include "admin/frmSysUserPSW.h"
#include "admin/frmUsrRight.h"
#include "admin_fixture.h"
#include "core/FormHelpers.h"
#include "core/FrmLoginFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <functional>

namespace pellory::test {
namespace {

const QString kTwenty = QStringLiteral("abcdefghijklmnopqrst");

enum class Window { UserAdd, UserReset, PasswordChange, Wizard };

class PasswordLengthTest : public AdminTest {
protected:
    // The login ID is cleared first, so an earlier sign-in cannot make this true; the ID is
    // compared case-insensitively.
    bool signsIn(const QString& id, const QString& password)
    {
        MainCls().PubLoginID(QString());
        signIn(id, password);
        return MainCls().PubLoginID().compare(id, Qt::CaseInsensitive) == 0;
    }
    // The text goes through the clipboard and a Ctrl+V key press sent to the box, the route a
    // user's paste takes, not setText.
    static void paste(QLineEdit* box, const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
        QApplication::sendEvent(box, &press);
    }
};

TEST_F(PasswordLengthTest, EveryBoxThatSetsAPasswordTakesWhatSignInTakes)
{
    FrmLoginFrame login(*main);
    ASSERT_EQ(login.txtLoginPwd->maxLength(), kPasswordMaxLength);
    // TOM, with password "old", is the user that the reset and password-change cases work on.
    addUser("TOM", "old", "0002", QString(), "汤姆");

    const struct {
        const char* name;
        Window window;
    } cases[] = {
        {"user window, add", Window::UserAdd},
        {"password change", Window::PasswordChange},
        {"user window, reset", Window::UserReset},
        {"add-user wizard", Window::Wizard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round signs in as ADMIN again, because the password-change case leaves TOM signed
        // in.
        signIn("ADMIN", "586");
        boxes.boxes.clear();
        const QString id = c.window == Window::UserAdd ? QStringLiteral("NEWA")
                         : c.window == Window::Wizard  ? QStringLiteral("NEWW")
                                                       : QStringLiteral("TOM");
        // The wizard closes (and may delete) itself after a save.
        struct Owner {
            // The QPointer turns null if the window deletes itself, so reset() and the destructor
            // then delete null, which does nothing, instead of a freed window.
            QPointer<QWidget> w;
            void reset(QWidget* n = nullptr) { delete w.data(); w = n; }
            QWidget* operator->() const { return w.data(); }
            ~Owner() { delete w.data(); }
        } owner;
        // The switch fills these three, so the checks after it run the same way for every window.
        QLineEdit* first = nullptr;
        QLineEdit* again = nullptr;
        std::function<void()> save;
        switch (c.window) {
        case Window::UserAdd:
        case Window::UserReset: {
            auto* w = new frmUsrRight;
            owner.reset(w);
            if (c.window == Window::UserAdd) {
                w->CmdAddnew_Click();
                w->TxtUserID->setText(id);
                w->TxtUserName->setText("某人");
            } else {
                w->TreeView_DblClick(w->UserNode(id));
                w->CmdChange_Click();
            }
            w->TxtGroupID->setText("0002");
            first = w->TxtPWD;
            again = w->TxtPWD2;
            save = [w] { w->CmdOk_Click(); };
            break;
        }
        case Window::PasswordChange: {
            // TOM signs in before the window is built, so the window changes TOM's password and
            // its old password is "old".
            signIn("TOM", "old");
            ASSERT_EQ(MainCls().PubLoginID(), "TOM");
            boxes.boxes.clear();
            auto* w = new frmSysUserPSW;
            owner.reset(w);
            w->txtOldPSW->setText("old");
            first = w->txtNewPSW;
            again = w->txtRePSW;
            save = [w] { w->CmdOk_Click(); };
            break;
        }
        case Window::Wizard: {
            auto* w = new FrmWizard_AddUser;
            owner.reset(w);
            w->LoadGroups();
            w->TxtUserID->setText(id);
            w->TxtUserName->setText("某人");
            w->CboItem->setCurrentIndex(0);
            first = w->TxtPWD;
            again = w->TxtPWD2;
            save = [w] { w->CmdOk_Click(); };
            break;
        }
        }
        owner->show();
        // Both boxes must have a limit above zero and no higher than the sign-in box's.
        for (QLineEdit* box : {first, again}) {
            EXPECT_GT(box->maxLength(), 0);
            EXPECT_LE(box->maxLength(), kPasswordMaxLength);
            // A paste that would pass the limit is refused with a word, and
            // the box keeps what it had.
            box->setText("ab");
            boxes.boxes.clear();
            paste(box, kTwenty);
            EXPECT_EQ(box->text(), "ab");
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_TRUE(boxes.lastText().contains(QString::number(box->maxLength()))) << boxes.lastText().toStdString();
            // A paste that fits goes in.
            box->clear();
            boxes.boxes.clear();
            // For a limit of 8 this pastes "abcdefgh", exactly filling the box, with no refusal.
            paste(box, kTwenty.left(box->maxLength()));
            EXPECT_EQ(box->text(), kTwenty.left(box->maxLength()));
            EXPECT_TRUE(boxes.boxes.empty());
        }
        // The longest password the window takes is saved and signs in.
        const QString longest = kTwenty.left(first->maxLength());
        // setText truncates to maxLength, so the first box holds the longest password this window
        // accepts.
        first->setText(kTwenty);
        again->setText(kTwenty);
        EXPECT_EQ(first->text(), longest);
        boxes.boxes.clear();
        save();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        // The first two characters of the success text differ: the password window's message
        // starts one way and the other three windows' another.
        EXPECT_EQ(boxes.lastText().left(2), c.window == Window::PasswordChange ? "更改" : "成功") << boxes.lastText().toStdString();
        // The window is deleted before signing in, so sign-in sees only what was saved.
        owner.reset();
        EXPECT_TRUE(signsIn(id, longest));
        // What the sign-in box keeps of a longer paste is that same password.
        if (longest.size() == kPasswordMaxLength) {
            EXPECT_TRUE(signsIn(id, kTwenty));
        }
    }
}

TEST(PasswordLengthRule, TheRefusalNamesTheLimit)
{
    // Exactly at the limit, and when empty, there is no refusal; one character over gives a
    // refusal that names the limit.
    EXPECT_TRUE(PasswordLengthRefusal(QString(kPasswordMaxLength, u'a')).isEmpty());
    EXPECT_TRUE(PasswordLengthRefusal(QString()).isEmpty());
    const QString refusal = PasswordLengthRefusal(QString(kPasswordMaxLength + 1, u'a'));
    EXPECT_TRUE(refusal.contains(QString::number(kPasswordMaxLength))) << refusal.toStdString();
}

} // namespace
} // namespace pellory::test
