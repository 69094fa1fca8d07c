// The road a new installation takes, with the real windows: the administrator
// makes a group and a user in it, the user signs in, changes the password,
// opens an account and deletes it, the administrator restores it, and the
// user finds it again with its records and balance.
#include "admin/frmGroup.h"
#include "admin/frmSysUserPSW.h"
#include "admin/frmUsrRight.h"
#include "admin_fixture.h"
#include "ledger/AccountStore.h"
#include "ledger/FrmAccount.h"
#include "ledger/FrmRestore.h"
#include "ledger/LedgerMenus.h"
#include "platform/FlexGrid.h"
#include "support/KeyTyping.h"

#include <QMdiArea>

namespace pellory::test {
namespace {

// Adds the ledger menus and turns off animation waits, so the whole road runs without delays.
class AdminRoadTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        MainCls().AnimationSleep = [](int) {};
        ledger::WireMenus();
    }
    void TearDown() override
    {
        // Clears the hooks that SetUp and the ledger code set on shared state, so later tests
        // start without them.
        FrmAccount::RestoreDialog() = nullptr;
        MainCls().AnimationSleep = nullptr;
        AdminTest::TearDown();
    }
    template <class W>
    W* opened()
    {
        // Lets pending events run, so a window that a menu trigger created is in the MDI area
        // before the search.
        QCoreApplication::processEvents();
        return main->mdiArea->findChild<W*>();
    }
    // Starts at row 1, past the header row, and compares trimmed cell text. It returns 0 when
    // there is no match, which the assertions treat as "not found".
    static int rowWith(const FlexGrid& grid, int col, const QString& text)
    {
        for (int r = 1; r < grid.Rows(); ++r)
            if (Trim(grid.TextMatrix(r, col)) == text)
                return r;
        return 0;
    }
};

TEST_F(AdminRoadTest, FromANewGroupToARestoredAccount)
{
    // The administrator's group and user.
    main->menuGroup->trigger();
    auto* groups = opened<frmGroup>();
    ASSERT_TRUE(groups);
    groups->mnuAddnew->click();
    typeText(groups->TxtGroupID, "0003");
    groups->TxtGroupName->setText("家人");
    groups->mnuSave->click();
    ASSERT_GT(rowWith(*groups->GrdData, 1, "0003"), 0);

    main->menuRight->trigger();
    auto* users = opened<frmUsrRight>();
    ASSERT_TRUE(users);
    users->CmdAddnew->click();
    typeText(users->TxtUserID, "tom");
    users->TxtUserName->setText("汤姆");
    users->TxtPWD->setText("first");
    users->TxtPWD2->setText("first");
    // Search opens the group window in "SL" mode. Pressing Return on a row then carries that
    // group's name back into the user window.
    users->CmdSearch->click();
    ASSERT_EQ(groups->ShowMode, "SL");
    groups->GrdData->setRow(rowWith(*groups->GrdData, 1, "0003"));
    pressKey(groups->GrdData, Qt::Key_Return);
    EXPECT_EQ(users->TxtGroupName->text(), "家人");
    users->CmdOk->click();
    EXPECT_EQ(texts(), QStringList{"成功增加用户信息!"});

    // The new user signs in, which closes the administrator's windows.
    signIn("tom", "first");
    ASSERT_EQ(MainCls().PubLoginID(), "tom");
    // Runs deferred deletions, so the windows closed by signing in are really gone before
    // findChild looks for them.
    flushDeletes();
    EXPECT_EQ(opened<frmUsrRight>(), nullptr);
    EXPECT_EQ(opened<frmGroup>(), nullptr);
    main->menuChgPWD->trigger();
    auto* password = opened<frmSysUserPSW>();
    ASSERT_TRUE(password);
    password->txtOldPSW->setText("first");
    password->txtNewPSW->setText("second");
    password->txtRePSW->setText("second");
    password->CmdOk->click();
    EXPECT_EQ(boxes.lastText(), "更改密码成功");
    // Signing in with "second" proves that the password change was stored.
    signIn("tom", "second");
    ASSERT_EQ(MainCls().PubLoginID(), "tom");

    AccountFields fields;
    fields.name = "工资卡";
    fields.accountType = "0101";
    fields.bank = "1001";
    fields.currency = "2001";
    fields.openDate = "2024-03-01";
    // The balance is given in hundredths: 12000 is later shown as "120.00".
    fields.balance = 12000;
    ASSERT_EQ(AccountStore::Add(fields, "tom"), AccountStore::AddResult::Added);
    const QString id = env->scalar("select ID from AccountInfo where AName='工资卡'");
    // Inserts a record on the new account, tied to it by its ID and with an empty RecStatus. The
    // final check confirms it is there again after the restore.
    env->exec(QStringLiteral("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,RecStatus,UserID) "
                             "values (1,'9001',30,%1,'2024-03-02','','tom')")
                  .arg(id));
    main->menuAccount->trigger();
    auto* accounts = opened<FrmAccount>();
    ASSERT_TRUE(accounts);
    accounts->GrdData->setRow(rowWith(*accounts->GrdData, AccountStore::ColName, "工资卡"));
    accounts->CmdDelete->click();
    // After the delete, the account's row no longer appears in the user's grid.
    EXPECT_EQ(rowWith(*accounts->GrdData, AccountStore::ColName, "工资卡"), 0);

    // The administrator brings it back from the account list.
    signIn("ADMIN", "586");
    flushDeletes();
    main->menuAccount->trigger();
    accounts = opened<FrmAccount>();
    ASSERT_TRUE(accounts);
    ASSERT_TRUE(accounts->CmdRestore->isVisibleTo(accounts));
    // The first lambda opens the restore dialog modally, and the second acts on it while it is
    // shown. seen tells whether the dialog appeared at all.
    const bool seen = whileModal<FrmRestore>([&] { accounts->CmdRestore->click(); },
                                             [](FrmRestore* restore) {
                                                 // The user entries begin with the user ID followed
                                                 // by "|", so the loop selects the entry for tom.
                                                 for (int i = 0; i < restore->CboUserID->count(); ++i)
                                                     if (restore->CboUserID->itemText(i).startsWith("tom|"))
                                                         restore->CboUserID->setCurrentIndex(i);
                                                 restore->CboAct->setCurrentIndex(
                                                     restore->CboAct->findText("工资卡"));
                                                 restore->CmdOk->click();
                                             });
    EXPECT_TRUE(seen);
    EXPECT_EQ(boxes.lastText(), "已经成功恢复！");

    signIn("tom", "second");
    flushDeletes();
    main->menuAccount->trigger();
    accounts = opened<FrmAccount>();
    ASSERT_TRUE(accounts);
    const int row = rowWith(*accounts->GrdData, AccountStore::ColName, "工资卡");
    ASSERT_GT(row, 0);
    // The restored account shows the opening balance of 12000 as 120.00, with the 30 record not
    // changing the shown value.
    EXPECT_EQ(Trim(accounts->GrdData->TextMatrix(row, AccountStore::ColBalance)), "120.00");
    EXPECT_EQ(env->scalar("select RecStatus from Tbl_InExData where ID=1"), "");
}

} // namespace
} // namespace pellory::test
