// The user window: the tree, the add with its refusals in order, a change
// that keeps the stored password byte for byte, the reset that must be typed
// twice, users of one name, passwords whose encoding holds a quote, the
// delete, and what an ordinary user may do.
#include "admin/UserStore.h"
#include "admin/frmUsrRight.h"
#include "core/FormHelpers.h"
#include "admin_fixture.h"
#include "support/KeyTyping.h"

#include <QLabel>
#include <QMdiArea>

namespace pellory::test {
namespace {

// The five boxes' texts in the order fill writes them: again goes to the confirmation box TxtPWD2,
// and group is the group code typed into TxtGroupID.
struct Typed {
    QString id, name, password, again, group;
};

// Fixture that adds to AdminTest three helpers: one drives a frmUsrRight's boxes, one reads back
// its tree, and one tells whether a sign-in took.
class UserWindowTest : public AdminTest {
protected:
    // Writes each box with setText rather than key presses, so the refusal cases can put texts
    // into the id box, such as a lone space, that typing through typeText may not let in.
    static void fill(frmUsrRight& w, const Typed& t)
    {
        w.TxtUserID->setText(t.id);
        w.TxtUserName->setText(t.name);
        w.TxtPWD->setText(t.password);
        w.TxtPWD2->setText(t.again);
        w.TxtGroupID->setText(t.group);
    }
    // Lists the root's children in tree order as id=name, with the id from the item's Qt::UserRole
    // data and the name from its shown text, so a user R shown as 阿尔 reads R=阿尔.
    static QStringList nodes(const frmUsrRight& w)
    {
        QStringList all;
        for (int i = 0; i < w.RootNode()->childCount(); ++i)
            all << w.RootNode()->child(i)->data(0, Qt::UserRole).toString() + u'=' + w.RootNode()->child(i)->text(0);
        return all;
    }
    // Signs in through the sign-in window and tells whether it worked.
    bool signsIn(const QString& id, const QString& password)
    {
        signIn(id, password);
        // The comparison ignores letter case because the signed-in id can differ in case from what
        // was typed; the wizard test types tom and reads back TOM.
        return MainCls().PubLoginID().compare(id, Qt::CaseInsensitive) == 0;
    }
};

TEST_F(UserWindowTest, TreeShowsLiveUsersUnderARootKnownByItsPlace)
{
    // addUser's arguments are read here as id, password, group code, record status and shown name:
    // an empty status makes a live user and D a deleted one.
    addUser("R", "1", "0002", QString(), "阿尔");
    // GONE is marked D, so it must not appear in the tree; the expected node list below holds only
    // ADMIN and R.
    addUser("GONE", "1", "0002", "D", "走了");
    frmUsrRight w;
    EXPECT_EQ(w.windowTitle(), "用户信息");
    // The tree has a single top-level item, the root, and every user hangs under it.
    ASSERT_EQ(w.TreeView->topLevelItemCount(), 1);
    EXPECT_EQ(w.RootNode()->text(0), "用户清单");
    EXPECT_TRUE(w.RootNode()->isExpanded());
    EXPECT_EQ(nodes(w), (QStringList{"ADMIN=系统管理员", "R=阿尔"}));
    // Until an add or a reset asks for them, the password boxes stay hidden, and until a user is
    // chosen, save, search and change stay off.
    EXPECT_FALSE(w.TxtPWD->isVisibleTo(&w));
    EXPECT_FALSE(w.TxtPWD2->isVisibleTo(&w));
    EXPECT_TRUE(w.CmdAddnew->isEnabled());
    EXPECT_FALSE(w.CmdOk->isEnabled());
    EXPECT_FALSE(w.CmdSearch->isEnabled());
    EXPECT_FALSE(w.CmdChange->isEnabled());
    // The id box can be reached through its label's buddy and carries an accessible name.
    EXPECT_EQ(w.Label1->buddy(), w.TxtUserID);
    EXPECT_EQ(w.TxtUserID->accessibleName(), "用户代号");

    // The root does nothing, even though a user's id is "R".
    w.TreeView_DblClick(w.RootNode());
    // Nothing is loaded and save stays off: the root is told apart by being the root item, not by
    // comparing its text or data with a user's id.
    EXPECT_TRUE(w.TxtUserID->text().isEmpty());
    EXPECT_FALSE(w.CmdOk->isEnabled());

    // Enter on a user does what the double-click does.
    w.TreeView->setCurrentItem(w.UserNode("R"));
    pressKey(w.TreeView, Qt::Key_Return);
    EXPECT_EQ(w.TxtUserID->text(), "R");
    EXPECT_EQ(w.TxtUserName->text(), "阿尔");
    // The group name is looked up from the user's group code 0002; a typed code fills it the same
    // way in the change test.
    EXPECT_EQ(w.TxtGroupName->text(), "普通用户");
    // The password box is left empty here for an administrator; for an ordinary user it shows
    // eight stars instead.
    EXPECT_TRUE(w.TxtPWD->text().isEmpty()) << "no clear password is kept";
    // Loading a user puts the window in change mode: the id can no longer be edited, add is off,
    // and save, change and delete are on.
    EXPECT_FALSE(w.TxtUserID->isEnabled());
    EXPECT_TRUE(w.CmdOk->isEnabled());
    EXPECT_TRUE(w.CmdChange->isEnabled());
    EXPECT_TRUE(w.CmdDelete->isEnabled());
    EXPECT_FALSE(w.CmdAddnew->isEnabled());
}

TEST_F(UserWindowTest, AddRefusesInOrderAndMarksTheBoxToCorrect)
{
    // ZED is deleted, so the last case can show that a deleted user's id still blocks a new one.
    addUser("ZED", "1", "0002", "D");
    // Group 0009 exists only as deleted, and the add must treat it as not found, just as it treats
    // an empty group code.
    env->exec("insert into IGroup (GroupID,GroupName,RecStatus) values ('0009','旧组','D')");
    // Each row fills in what every earlier row lacked, so the rows' order is the window's order of
    // checks. For example, the no group row also leaves the confirmation empty, so the group check
    // has to come before the confirmation check. marked is the objectName of the box that must be
    // coloured.
    const struct {
        const char* what;
        Typed typed;
        QString message;
        const char* marked;
    } cases[] = {
        {"no id", {" ", "", "", "", ""}, "请输入用户帐号！", "TxtUserID"},
        {"no name", {"TOM", " ", "", "", ""}, "请输入用户名称！", "TxtUserName"},
        {"no password", {"TOM", "汤姆", "  ", "", ""}, "请输入用户密码！", "TxtPWD"},
        {"no group", {"TOM", "汤姆", "pw", "", ""}, "没有找到这个组别！", "TxtGroupID"},
        {"deleted group", {"TOM", "汤姆", "pw", "", "0009"}, "没有找到这个组别！", "TxtGroupID"},
        {"no confirmation", {"TOM", "汤姆", "pw", " ", "0002"}, "请再次输入用户密码！", "TxtPWD2"},
        {"confirmation differs", {"TOM", "汤姆", "pw", "PW", "0002"}, "两次输入的用户密码不一致！", "TxtPWD2"},
        {"id of a live user", {"admin", "汤姆", "pw", "pw", "0002"}, "已经有该用户代号，请更换！", "TxtUserID"},
        {"id of a deleted user", {"zed", "汤姆", "pw", "pw", "0002"}, "已经有该用户代号，请更换！", "TxtUserID"},
    };
    // The count is taken over every IUser row, deleted ones included.
    const QString before = env->scalar("select count(*) from IUser");
    frmUsrRight w;
    w.show();
    // The lower-case ids admin and zed are refused below, so the id check ignores letter case and
    // counts deleted users too.
    for (const auto& c : cases) {
        // Clearing the recorded boxes first makes texts() hold only this round's messages.
        boxes.boxes.clear();
        w.CmdAddnew_Click();
        fill(w, c.typed);
        w.CmdOk_Click();
        // The list must equal exactly one message: a refusal stops at its first failed check
        // instead of listing every problem.
        EXPECT_EQ(texts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(boxes.boxes.back().style, mb::Exclamation) << c.what;
        auto* marked = w.findChild<QLineEdit*>(QLatin1String(c.marked));
        EXPECT_EQ(BoxColour(marked), kRefusedColour) << c.what;
        // After a refusal the window stays in add mode, so the next round starts from a window
        // that is still adding.
        EXPECT_TRUE(w.CmdOk->isEnabled()) << c.what << ": the add goes on";
    }
    // Equal counts mean none of the nine refused adds wrote a row.
    EXPECT_EQ(env->scalar("select count(*) from IUser"), before);
}

TEST_F(UserWindowTest, AddWritesTheUserAndItsNodeAndTheUserSignsIn)
{
    frmUsrRight w;
    w.CmdAddnew_Click();
    EXPECT_TRUE(w.TxtPWD->isVisibleTo(&w));
    // typeText sends real key presses, so the id box drops the digit and keeps only letters.
    typeText(w.TxtUserID, "to1m");
    EXPECT_EQ(w.TxtUserID->text(), "tom") << "letters only";
    boxes.boxes.clear();
    // "a%bc" encodes to a text with a quote in it.
    ASSERT_TRUE(ModMain::EncodePassword("a%bc").contains(u'\''));
    // The name and the password carry spaces around them while the confirmation does not. The add
    // still succeeds, and both values are stored trimmed, so the password compare works on trimmed
    // text too.
    fill(w, {"tom", " O'Brien ", " a%bc ", "a%bc", "0002"});
    w.CmdOk_Click();
    EXPECT_EQ(texts(), QStringList{"成功增加用户信息!"});
    // The quote in O'Brien, and the quote in the encoded password, both reach the row unchanged.
    EXPECT_EQ(userField("tom", "USERNAME"), "O'Brien");
    EXPECT_EQ(userField("tom", "PSWORD"), ModMain::EncodePassword("a%bc"));
    EXPECT_EQ(userField("tom", "GROUPID"), "0002");
    // userField reads a NULL column as <null>; Sys is left NULL for a user added here.
    EXPECT_EQ(userField("tom", "Sys"), "<null>");
    EXPECT_EQ(nodes(w), (QStringList{"ADMIN=系统管理员", "tom=O'Brien"}));
    // After a successful add the window goes back to how it opened: save is off, add is on, the
    // boxes are empty and the passwords are hidden.
    EXPECT_FALSE(w.CmdOk->isEnabled());
    EXPECT_TRUE(w.CmdAddnew->isEnabled());
    EXPECT_TRUE(w.TxtUserID->text().isEmpty());
    EXPECT_FALSE(w.TxtPWD->isVisibleTo(&w));
    // Signing in with the clear text shows that the stored encoding is what sign-in checks
    // against.
    EXPECT_TRUE(signsIn("tom", "a%bc"));
}

// A change without a reset never touches the password, even one stored in a
// form that would not survive a decode and encode.
TEST_F(UserWindowTest, ChangeWithoutResetKeepsThePasswordByteForByte)
{
    addUser("TOM", "abcdefgz", "0002", QString(), "汤姆");
    // The stored text is kept so it can be compared after the save.
    const QString stored = userField("TOM", "PSWORD");
    // A second live group to move the user into.
    env->exec("insert into IGroup (GroupID,GroupName) values ('0003','访客')");
    frmUsrRight w;
    // No CmdChange_Click here, so the save below runs without a reset and the password boxes stay
    // hidden.
    w.TreeView_DblClick(w.UserNode("TOM"));
    EXPECT_FALSE(w.TxtPWD->isVisibleTo(&w));
    w.TxtUserName->setText("汤姆二");
    w.TxtGroupID->setText("0003");
    // Typing a group code fills in the group name at once, before any save.
    EXPECT_EQ(w.TxtGroupName->text(), "访客");
    w.CmdOk_Click();
    EXPECT_EQ(texts(), QStringList{"成功修改用户信息!"});
    EXPECT_EQ(userField("TOM", "PSWORD"), stored);
    EXPECT_EQ(userField("TOM", "USERNAME"), "汤姆二");
    EXPECT_EQ(userField("TOM", "GROUPID"), "0003");
    EXPECT_TRUE(signsIn("TOM", "abcdefgz"));
}

TEST_F(UserWindowTest, AResetMustBeTypedTwiceAlike)
{
    addUser("TOM", "old", "0002", QString(), "汤姆");
    const QString stored = userField("TOM", "PSWORD");
    frmUsrRight w;
    w.TreeView_DblClick(w.UserNode("TOM"));
    // CmdChange_Click starts a reset: it disables itself and shows both password boxes, and the
    // reset's checks then run on every save.
    w.CmdChange_Click();
    EXPECT_FALSE(w.CmdChange->isEnabled());
    EXPECT_TRUE(w.TxtPWD2->isVisibleTo(&w));
    // The reset's refusals in the order they are checked; each must leave PSWORD exactly as it was
    // stored.
    const struct {
        QString password, again, message;
    } refused[] = {
        {" ", "", "请输入用户密码！"},
        {"new1", "", "请再次输入用户密码！"},
        {"new1", "new2", "两次输入的用户密码不一致！"},
    };
    for (const auto& r : refused) {
        boxes.boxes.clear();
        w.TxtPWD->setText(r.password);
        w.TxtPWD2->setText(r.again);
        w.CmdOk_Click();
        EXPECT_EQ(texts(), QStringList{r.message});
        EXPECT_EQ(userField("TOM", "PSWORD"), stored);
    }
    boxes.boxes.clear();
    // TxtPWD still holds new1 from the last refused round, so typing only the confirmation
    // completes the reset.
    w.TxtPWD2->setText("new1");
    w.CmdOk_Click();
    EXPECT_EQ(texts(), QStringList{"成功修改用户信息!"});
    EXPECT_EQ(userField("TOM", "PSWORD"), ModMain::EncodePassword("new1"));
    EXPECT_TRUE(signsIn("TOM", "new1"));
}

// Users are found by their id: a deleted user of the same name is not the
// one a save changes.
TEST_F(UserWindowTest, TwoUsersOfOneNameAreToldApartById)
{
    // AAA is deleted, shares the name 张三 with ZZZ and comes before it by id, yet only ZZZ's row
    // may change.
    addUser("AAA", "1", "0002", "D", "张三");
    addUser("ZZZ", "2", "0002", QString(), "张三");
    frmUsrRight w;
    w.TreeView_DblClick(w.UserNode("ZZZ"));
    EXPECT_EQ(w.TxtUserID->text(), "ZZZ");
    w.TxtUserName->setText("张三丰");
    w.CmdOk_Click();
    EXPECT_EQ(userField("ZZZ", "USERNAME"), "张三丰");
    EXPECT_EQ(userField("AAA", "USERNAME"), "张三");
}

TEST_F(UserWindowTest, DeleteMarksTheUserUnlessDeliveredOrRefused)
{
    addUser("TOM", "1", "0002", QString(), "汤姆");
    frmUsrRight w;
    // ADMIN is a system record: delete refuses it with a single critical box and asks nothing.
    w.TreeView_DblClick(w.UserNode("ADMIN"));
    w.CmdDelete_Click();
    EXPECT_EQ(texts(), QStringList{"不能删除系统记录!"});
    EXPECT_EQ(boxes.boxes.back().style, mb::Critical);

    boxes.boxes.clear();
    w.TreeView_DblClick(w.UserNode("TOM"));
    // The scripted No answers this delete's question; the second delete below is not answered No,
    // and it goes through.
    boxes.answer(mb::No);
    w.CmdDelete_Click();
    EXPECT_EQ(texts(), QStringList{"确定要删除<汤姆>吗?"});
    EXPECT_EQ(boxes.boxes.back().style, mb::YesNo | mb::Question);
    EXPECT_EQ(userField("TOM", "RecStatus"), "<null>");

    w.CmdDelete_Click();
    // A delete marks RecStatus D instead of removing the row; it also takes the node out of the
    // tree and empties the boxes.
    EXPECT_EQ(userField("TOM", "RecStatus"), "D");
    EXPECT_EQ(w.UserNode("TOM"), nullptr);
    EXPECT_TRUE(w.TxtUserID->text().isEmpty());
    // The marked user can no longer sign in.
    EXPECT_FALSE(signsIn("TOM", "1"));
}

// After a delete the boxes are empty but save is still offered: a save with
// no id is refused as an add without one is, and changes nobody.
TEST_F(UserWindowTest, ASaveAfterADeleteWithoutAnIdIsRefused)
{
    addUser("TOM", "1", "0002", QString(), "汤姆");
    addUser("ANN", "2", "0002", QString(), "安");
    frmUsrRight w;
    w.TreeView_DblClick(w.UserNode("TOM"));
    w.CmdDelete_Click();
    ASSERT_EQ(userField("TOM", "RecStatus"), "D");
    boxes.boxes.clear();
    // Name and group are typed but the id stays empty, so the save must stop at the id check.
    w.TxtUserName->setText("新名字");
    w.TxtGroupID->setText("0002");
    w.CmdOk_Click();
    EXPECT_EQ(texts(), QStringList{"请输入用户帐号！"});
    EXPECT_EQ(env->scalar("select count(*) from IUser where USERNAME='新名字'"), "0");
    // ANN is unchanged, showing that the save did not fall on some other live user.
    EXPECT_EQ(userField("ANN", "USERNAME"), "安");
}

TEST_F(UserWindowTest, AnOrdinaryUserOnlyLooks)
{
    addUser("TOM", "1", "0002", QString(), "汤姆");
    addUser("ANN", "2", "0002", QString(), "安");
    // TOM is in group 0002, the ordinary users.
    ASSERT_TRUE(signsIn("TOM", "1"));
    frmUsrRight w;
    // For this user add is off from the start.
    EXPECT_FALSE(w.CmdAddnew->isEnabled());
    w.TreeView_DblClick(w.UserNode("ANN"));
    // For an ordinary user the password box shows eight stars, where an administrator's load
    // leaves it empty.
    EXPECT_EQ(w.TxtPWD->text(), "********");
    EXPECT_FALSE(w.CmdOk->isEnabled());
    boxes.boxes.clear();
    w.CmdDelete_Click();
    // Delete still asks its question first; only after that does the second message say that only
    // an administrator may delete. The row keeps RecStatus NULL.
    EXPECT_EQ(texts(), (QStringList{"确定要删除<安>吗?", "对不起，管理员才能删除这条记录!"}));
    EXPECT_EQ(userField("ANN", "RecStatus"), "<null>");
}

TEST_F(UserWindowTest, AFailingSaveShowsTheDatabasesWordsAndKeepsTheBoxes)
{
    // An SQLite trigger makes every insert into IUser abort with the text disk is full, so the
    // add's write fails with the database's own words.
    env->exec("create trigger stuck before insert on IUser begin select raise(abort, 'disk is full'); end");
    frmUsrRight w;
    w.CmdAddnew_Click();
    fill(w, {"TOM", "汤姆", "pw", "pw", "0002"});
    w.CmdOk_Click();
    // Exactly one box is shown, holding the failure; no success message follows it.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains("disk is full"));
    // The typed id stays in its box, no node is added, and no transaction is left open.
    EXPECT_EQ(w.TxtUserID->text(), "TOM");
    EXPECT_EQ(w.UserNode("TOM"), nullptr);
    EXPECT_EQ(db().TransactionDepth(), 0);
}

// The menu shows one window, a child of the main window, which the next
// user's sign-in closes.
TEST_F(UserWindowTest, MenuShowsOneWindowThatTheNextSignInCloses)
{
    addUser("TOM", "1", "0002");
    main->menuRight->trigger();
    // Triggering the menu a second time does not open another window.
    main->menuRight->trigger();
    EXPECT_EQ(main->mdiArea->findChildren<frmUsrRight*>().size(), 1);
    ASSERT_TRUE(signsIn("TOM", "1"));
    // Deferred deletions are let run first, so the window that the sign-in closed is really gone
    // from the MDI area.
    flushDeletes();
    EXPECT_TRUE(main->mdiArea->findChildren<frmUsrRight*>().isEmpty());
}

} // namespace
} // namespace pellory::test
