// The group window: its list, add, rename and the refusals of its save, the
// delete that takes a group's users with it in one transaction, and the
// picker mode that hands a code to the user window.
#include "admin/UserStore.h"
#include "admin/frmGroup.h"
#include "admin/frmUsrRight.h"
#include "admin_fixture.h"
#include "platform/FlexGrid.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace pellory::test {
namespace {

class GroupWindowTest : public AdminTest {
protected:
    static int rowOf(const frmGroup& w, const QString& code)
    {
        for (int r = 1; r < w.GrdData->Rows(); ++r)
            if (w.GrdData->TextMatrix(r, 1) == code)
                return r;
        return 0;
    }
    static QStringList codes(const frmGroup& w)
    {
        QStringList all;
        for (int r = 1; r < w.GrdData->Rows(); ++r)
            all << w.GrdData->TextMatrix(r, 1);
        return all;
    }
};

TEST_F(GroupWindowTest, ListsLiveGroupsAndSavesWhatTheBoxesHold)
{
    env->exec("insert into IGroup (GroupID,GroupName,RecStatus) values ('0009','旧组','D')");
    frmGroup w;
    EXPECT_EQ(w.windowTitle(), "组别信息");
    EXPECT_EQ(w.GrdData->TextMatrix(0, 1), "组别代号");
    EXPECT_EQ(w.GrdData->TextMatrix(0, 2), "组别名称");
    EXPECT_EQ(codes(w), (QStringList{"0001", "0002"}));
    EXPECT_EQ(w.GrdData->Row(), 1);
    EXPECT_FALSE(w.TxtGroupID->isEnabled());
    EXPECT_EQ(w.TxtGroupID->maxLength(), 4);
    EXPECT_EQ(w.TxtGroupName->maxLength(), 50);
    EXPECT_EQ(w.mnuAddnew->text(), "新 增  ");

    // Refusals, in the order the save checks them; nothing is written.
    struct Case {
        const char* what;
        bool add;
        QString code, name, message;
    } cases[] = {
        {"idle", false, "", "", "请填上组别号!"},
        {"no name", true, "0003", "  ", "请填上组别名称!"},
        {"code of a deleted group", true, "0009", "新组", "已经有这组别代号！"},
        {"code of a live group", true, "0002", "新组", "已经有这组别代号！"},
    };
    for (const Case& c : cases) {
        boxes.boxes.clear();
        if (c.add) {
            w.mnuAddnew_Click();
            w.TxtGroupID->setText(c.code);
            w.TxtGroupName->setText(c.name);
        }
        w.mnuSave_Click();
        EXPECT_EQ(texts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(boxes.boxes.back().style, mb::Exclamation) << c.what;
        // The boxes keep what was typed.
        EXPECT_EQ(w.TxtGroupID->text(), c.code) << c.what;
    }
    EXPECT_EQ(env->scalar("select count(*) from IGroup"), "3");

    boxes.boxes.clear();
    w.mnuAddnew_Click();
    w.TxtGroupID->setText("0003");
    w.TxtGroupName->setText(" O'Neil家 ");
    w.mnuSave_Click();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(groupField("0003", "GroupName"), "O'Neil家");
    EXPECT_EQ(groupField("0003", "Sys"), "<null>");
    EXPECT_EQ(codes(w), (QStringList{"0001", "0002", "0003"}));
    EXPECT_FALSE(w.TxtGroupID->isEnabled());
    EXPECT_TRUE(w.TxtGroupID->text().isEmpty());

    // A rename keeps the code, which the user cannot touch.
    w.GrdData->setRow(rowOf(w, "0003"));
    w.GrdData_DblClick();
    EXPECT_EQ(w.IsEditMode, 0) << "without a mode a double-click does nothing";
    w.ShowMode = "BS";
    w.GrdData_DblClick();
    EXPECT_EQ(w.IsEditMode, 1);
    EXPECT_FALSE(w.TxtGroupID->isEnabled());
    EXPECT_EQ(w.TxtGroupName->text(), "O'Neil家");
    w.TxtGroupName->setText("访客");
    w.mnuSave_Click();
    EXPECT_EQ(groupField("0003", "GroupName"), "访客");
    EXPECT_EQ(env->scalar("select count(*) from IGroup"), "4");
}

TEST_F(GroupWindowTest, DeletingAGroupMarksItAndEveryUserOfIt)
{
    env->exec("insert into IGroup (GroupID,GroupName) values ('0003','访客')");
    env->exec("insert into IGroup (GroupID,GroupName) values ('0004','空组')");
    addUser("TOM", "1", "0003");
    addUser("ANN", "1", "0003");
    env->exec("update IUser set Sys='0' where USERID='ANN'");
    addUser("BOB", "1", "0002");
    frmGroup w;

    // The delivered groups stay.
    w.GrdData->setRow(rowOf(w, "0001"));
    w.mnuDelete_Click();
    EXPECT_EQ(texts(), QStringList{"不能删除系统记录!"});
    EXPECT_EQ(boxes.boxes.back().style, mb::Critical);

    // A No to either question leaves everything as it was.
    for (int no : {0, 1}) {
        boxes.boxes.clear();
        if (no == 1)
            boxes.answer(mb::Yes);
        boxes.answer(mb::No);
        w.GrdData->setRow(rowOf(w, "0003"));
        w.mnuDelete_Click();
        EXPECT_EQ(groupField("0003", "RecStatus"), "<null>");
        EXPECT_EQ(userField("TOM", "RecStatus"), "<null>");
    }
    EXPECT_EQ(texts(), (QStringList{"决定要删除 \n访客\n的组别资料吗？",
                                    "这个组别里包含用户，删除操作会删除组别里的用户，要删除吗？"}));
    EXPECT_EQ(boxes.boxes[0].style, mb::YesNo | mb::Question);
    EXPECT_EQ(boxes.boxes[1].style, mb::YesNo | mb::Exclamation);

    boxes.boxes.clear();
    w.GrdData->setRow(rowOf(w, "0003"));
    w.mnuDelete_Click();
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(groupField("0003", "RecStatus"), "D");
    EXPECT_EQ(userField("TOM", "RecStatus"), "D");
    EXPECT_EQ(userField("ANN", "RecStatus"), "D") << "a delivered user goes with the group";
    EXPECT_EQ(userField("BOB", "RecStatus"), "<null>");
    EXPECT_EQ(rowOf(w, "0003"), 0);

    // A group without users asks once.
    boxes.boxes.clear();
    w.GrdData->setRow(rowOf(w, "0004"));
    w.mnuDelete_Click();
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(groupField("0004", "RecStatus"), "D");
}

TEST_F(GroupWindowTest, AFailingUserUpdateKeepsTheGroupAndSaysWhy)
{
    env->exec("insert into IGroup (GroupID,GroupName) values ('0003','访客')");
    addUser("TOM", "1", "0003");
    env->exec("create trigger stuck before update on IUser begin select raise(abort, 'disk is full'); end");
    frmGroup w;
    w.GrdData->setRow(rowOf(w, "0003"));
    w.mnuDelete_Click();
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_TRUE(boxes.boxes[2].text.contains("disk is full"));
    EXPECT_EQ(groupField("0003", "RecStatus"), "<null>");
    EXPECT_EQ(userField("TOM", "RecStatus"), "<null>");
    EXPECT_EQ(db().TransactionDepth(), 0);
    EXPECT_EQ(rowOf(w, "0003"), 1 + rowOf(w, "0002"));
}

// The binoculars of the user window open the one group window as a picker;
// the menu opens the same window to browse.
TEST_F(GroupWindowTest, PickerHandsTheCodeToTheUserWindowWhileItExists)
{
    main->menuRight->trigger();
    auto* users = main->mdiArea->findChild<frmUsrRight*>();
    ASSERT_TRUE(users);
    users->CmdAddnew_Click();
    users->CmdSearch->click();
    auto* groups = main->mdiArea->findChild<frmGroup*>();
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->ShowMode, "SL");
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(groups->parentWidget());
    ASSERT_TRUE(frame);
    groups->GrdData->setRow(rowOf(*groups, "0002"));
    groups->GrdData_DblClick();
    EXPECT_EQ(users->TxtGroupID->text(), "0002");
    EXPECT_EQ(users->TxtGroupName->text(), "普通用户");
    flushDeletes();
    EXPECT_TRUE(frame.isNull()) << "the picker closes after a pick";

    // A menu click makes the one window browse again: a double-click edits.
    users->CmdSearch->click();
    main->menuGroup->trigger();
    groups = main->mdiArea->findChild<frmGroup*>();
    ASSERT_EQ(main->mdiArea->findChildren<frmGroup*>().size(), 1);
    EXPECT_EQ(groups->ShowMode, "BS");
    groups->GrdData->setRow(rowOf(*groups, "0001"));
    groups->GrdData_DblClick();
    EXPECT_EQ(groups->TxtGroupName->text(), "系统管理员");
    EXPECT_EQ(users->TxtGroupID->text(), "0002");

    // The user window gone, a pick writes nowhere.
    users->CmdSearch->click();
    EXPECT_EQ(groups->ShowMode, "SL");
    placedWidget(users)->close();
    flushDeletes();
    groups->GrdData->setRow(rowOf(*groups, "0001"));
    groups->GrdData_DblClick();
    EXPECT_TRUE(boxes.boxes.empty());
}

// Each window has its own add-or-change flag: renaming a group while the
// user window adds must not turn the add into a change of someone else.
TEST_F(GroupWindowTest, AGroupRenameDoesNotTurnTheUserWindowsAddIntoAChange)
{
    addUser("TOM", "1", "0002", QString(), "汤姆");
    frmUsrRight users;
    users.TreeView_DblClick(users.UserNode("TOM"));
    users.CmdAddnew_Click();
    frmGroup groups;
    groups.GrdData->setRow(rowOf(groups, "0002"));
    groups.mnuEdit_Click();
    EXPECT_EQ(groups.IsEditMode, 1);

    users.TxtUserID->setText("NEW");
    users.TxtUserName->setText("新人");
    users.TxtPWD->setText("pw");
    users.TxtPWD2->setText("pw");
    users.TxtGroupID->setText("0002");
    users.CmdOk_Click();
    EXPECT_EQ(texts(), QStringList{"成功增加用户信息!"});
    EXPECT_EQ(userField("NEW", "USERNAME"), "新人");
    EXPECT_EQ(userField("TOM", "USERNAME"), "汤姆");
}

} // namespace
} // namespace pellory::test
