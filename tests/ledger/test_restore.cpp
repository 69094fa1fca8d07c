// The restore dialog: whose accounts it offers, its refusals, and the round
// trip of an account deleted from the list and brought back with exactly the
// records its deletion hid, in one transaction and with balances unmoved.
#include "core/ClsMain.h"
#include "core/Globals.h"
#include "ledger/AccountStore.h"
#include "ledger/FrmAccount.h"
#include "ledger/FrmRestore.h"
#include "ledger/LedgerMenus.h"
#include "platform/FlexGrid.h"
#include "support/ScriptedMessages.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

namespace pellory::test {
namespace {

// Adds three users, with GONE marked deleted, and signs in as ADMIN of group 0001 before each
// test.
class RestoreTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        env->exec("insert into IUser (USERID,USERNAME,PSWORD,GROUPID) values ('ALICE','爱丽丝','X','0002')");
        env->exec("insert into IUser (USERID,USERNAME,PSWORD,GROUPID) values ('BOB','鲍勃','X','0002')");
        // GONE carries status 'D', so the user list in the first test must leave it out.
        env->exec("insert into IUser (USERID,USERNAME,PSWORD,GROUPID,RecStatus) values ('GONE','走了','X','0002','D')");
        MainCls().PubLoginID(QStringLiteral("ADMIN"));
        MainCls().PubLoginGroupID(Value(QStringLiteral("0001")));
    }
    void TearDown() override
    {
        MainCls().PubLoginID(QString());
        MainCls().PubLoginGroupID(Value(QString()));
        // Clearing the static dialog hook means the next test's account list starts with no
        // restore dialog installed, which the button test checks.
        FrmAccount::RestoreDialog() = nullptr;
        DbTest::TearDown();
    }

    // Writes an account owned by user; a null status becomes SQL NULL, anything else a quoted
    // string. Returns the new row's id from LastInsertId.
    qint64 account(const QString& name, double balance, const char* user, const char* status = nullptr)
    {
        env->exec(QStringLiteral("insert into AccountInfo (AName,AccountType,Bank,Bill,sDate,Msum,UserID,RecStatus) "
                                 "values ('%1','0101','1001','2001','2024-03-01',%2,'%3',%4)")
                      .arg(name)
                      .arg(balance)
                      .arg(QLatin1String(user),
                           status ? QStringLiteral("'%1'").arg(QLatin1String(status)) : QStringLiteral("NULL")));
        return db().LastInsertId();
    }
    // Writes a 5-unit record of item 9001 for ALICE on the given account, with NULL status for
    // nullptr and a quoted value otherwise, so NULL and '' can both be set up.
    void record(int id, qint64 account, const char* status)
    {
        env->exec(QStringLiteral("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,RecStatus,"
                                 "UserID) values (%1,'9001',5,%2,'2024-03-02',%3,'ALICE')")
                      .arg(id)
                      .arg(account)
                      .arg(status ? QStringLiteral("'%1'").arg(QLatin1String(status)) : QStringLiteral("NULL")));
    }
    QString statusOf(int recordId)
    {
        // coalesce turns NULL into "<null>" so a test can tell a NULL status apart from an empty
        // one.
        return env->scalar(QStringLiteral("select coalesce(RecStatus,'<null>') from Tbl_InExData where ID=%1").arg(recordId));
    }
    QString accountStatus(qint64 id)
    {
        return env->scalar(QStringLiteral("select coalesce(RecStatus,'<null>') from AccountInfo where ID=%1").arg(id));
    }
    static QStringList entries(const QComboBox& cbo)
    {
        QStringList texts;
        for (int i = 0; i < cbo.count(); ++i)
            texts << cbo.itemText(i);
        return texts;
    }
    // Picks the first entry starting with the prefix; user entries read like "ALICE|\t爱丽丝", so the
    // user id alone selects. With no match the test is marked failed but keeps running.
    static void choose(QComboBox& cbo, const QString& startsWith)
    {
        for (int i = 0; i < cbo.count(); ++i)
            if (cbo.itemText(i).startsWith(startsWith))
                return cbo.setCurrentIndex(i);
        ADD_FAILURE() << "no entry " << startsWith.toStdString();
    }

    ScriptedMessages boxes;
};

TEST_F(RestoreTest, OffersLiveUsersAndEachUsersDeletedAccountsOnly)
{
    account("活的", 1, "ALICE");
    const qint64 first = account("旧卡", 2, "ALICE", "D");
    const qint64 second = account("旧存折", 3, "ALICE", "D");
    account("鲍勃的", 4, "BOB", "D");

    FrmRestore w;
    EXPECT_EQ(w.windowTitle(), "恢复删除账户");
    EXPECT_EQ(entries(*w.CboUserID),
              (QStringList{"ADMIN|\t系统管理员", "ALICE|\t爱丽丝", "BOB|\t鲍勃"}));
    // Nothing is preselected, so OK stays disabled until both a user and an account are chosen.
    EXPECT_EQ(w.CboUserID->currentIndex(), -1);
    EXPECT_FALSE(w.CmdOk->isEnabled());

    // Calling the slot directly gets past the disabled button and tests the handler's own refusal.
    w.CmdOk_Click();
    EXPECT_EQ(boxes.lastText(), "请选择用户代号!");

    choose(*w.CboUserID, "ALICE");
    // Each row goes in at the top: the query's last row comes first.
    EXPECT_EQ(entries(*w.CboAct), (QStringList{"旧存折", "旧卡"}));
    EXPECT_EQ(w.CboAct->itemData(0).toLongLong(), second);
    EXPECT_EQ(w.CboAct->itemData(1).toLongLong(), first);
    EXPECT_EQ(w.CboAct->currentIndex(), -1);
    EXPECT_FALSE(w.CmdOk->isEnabled());
    w.CboAct->setCurrentIndex(1);
    EXPECT_TRUE(w.CmdOk->isEnabled());

    // Another user's list replaces the first, and the choice goes with it.
    boxes.boxes.clear();
    // ADMIN owns no deleted account: the account list empties and exactly one information box says
    // so.
    choose(*w.CboUserID, "ADMIN");
    EXPECT_TRUE(entries(*w.CboAct).isEmpty());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "该用户没有删除的账户信息。");
    EXPECT_EQ(boxes.boxes[0].style, mb::Information);
    // With no account chosen the handler refuses, and ALICE's deleted account keeps its 'D'.
    w.CmdOk_Click();
    EXPECT_EQ(boxes.lastText(), "请选择账号名称!");
    EXPECT_FALSE(w.IsRestored);
    EXPECT_EQ(accountStatus(first), "D");
}

TEST_F(RestoreTest, DeletedThenRestoredAccountGetsBackExactlyTheRecordsItsDeletionHid)
{
    const qint64 id = account("工资卡", 250.5, "ALICE");
    const qint64 other = account("别的", 10, "ALICE");
    record(1, id, nullptr);
    record(2, id, "");
    // Record 3 was deleted on its own; the round trip must leave it 'D' while records 1 and 2
    // return.
    record(3, id, "D");   // deleted one by one before the account went
    record(4, other, nullptr);
    MainCls().PubLoginID(QStringLiteral("ALICE"));
    // Deleting as the owner marks the account's live records 'E' (record 1 from NULL, record 2
    // from '') and leaves record 3 as 'D'.
    ASSERT_EQ(AccountStore::Delete(id, QStringLiteral("ALICE")), AccountStore::DeleteResult::Deleted);
    ASSERT_EQ(statusOf(1), "E");
    ASSERT_EQ(statusOf(3), "D");
    MainCls().PubLoginID(QStringLiteral("ADMIN"));

    FrmRestore w;
    choose(*w.CboUserID, "ALICE");
    ASSERT_EQ(entries(*w.CboAct), QStringList{"工资卡"});
    w.CboAct->setCurrentIndex(0);
    w.CmdOk->click();

    EXPECT_EQ(boxes.lastText(), "已经成功恢复！");
    EXPECT_EQ(boxes.boxes.back().style, mb::Information);
    EXPECT_TRUE(w.IsRestored);
    EXPECT_EQ(accountStatus(id), "");
    // Both restored records read '' afterwards, while record 4 on the other account keeps its NULL
    // untouched.
    EXPECT_EQ(statusOf(1), "");
    EXPECT_EQ(statusOf(2), "");
    EXPECT_EQ(statusOf(3), "D");
    EXPECT_EQ(statusOf(4), "<null>");
    // Balances are compared as text: 250.5 and 10 stay what they were before the delete.
    EXPECT_EQ(env->scalar(QStringLiteral("select Msum from AccountInfo where ID=%1").arg(id)), "250.5");
    EXPECT_EQ(env->scalar(QStringLiteral("select Msum from AccountInfo where ID=%1").arg(other)), "10");
    // Live again: the owner's list shows it.
    Recordset list = AccountStore::List(QStringLiteral("ALICE"));
    // ALICE's list now holds both accounts, the restored one and 别的.
    EXPECT_EQ(list.RecordCount(), 2);
}

TEST_F(RestoreTest, AFailingStatementRestoresNothingAndSaysWhy)
{
    const qint64 id = account("工资卡", 1, "ALICE", "D");
    record(1, id, "E");
    // The trigger aborts any update of Tbl_InExData with that message, so the restore fails after
    // starting; the account must still read 'D' and no transaction may be left open.
    env->exec("create trigger stuck before update on Tbl_InExData begin select raise(abort, 'disk is full'); end");
    FrmRestore w;
    choose(*w.CboUserID, "ALICE");
    w.CboAct->setCurrentIndex(0);
    w.CmdOk_Click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains("disk is full")) << boxes.lastText().toStdString();
    EXPECT_FALSE(w.IsRestored);
    EXPECT_EQ(accountStatus(id), "D");
    EXPECT_EQ(statusOf(1), "E");
    EXPECT_EQ(db().TransactionDepth(), 0);
}

TEST_F(RestoreTest, TheAccountListsButtonRunsTheDialogAndReloadsAfterARestore)
{
    const qint64 id = account("工资卡", 1, "ADMIN", "D");
    FrmAccount list;
    list.Form_Load();
    // Before WireMenus installs the dialog the restore button stays disabled.
    EXPECT_FALSE(list.CmdRestore->isEnabled()) << "nothing installed yet";
    ledger::WireMenus();
    list.LoadList();
    ASSERT_TRUE(list.CmdRestore->isEnabled());
    const int rowsBefore = list.GrdData->Rows();

    // The dialog runs modally inside click(), so a 10 ms timer looks for it from the nested event
    // loop and drives it; the 5 s single shot closes any modal left open so a failing step cannot
    // hang the test.
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<FrmRestore*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        seen = true;
        choose(*dialog->CboUserID, "ADMIN");
        dialog->CboAct->setCurrentIndex(0);
        dialog->CmdOk->click();
    });
    poll.start();
    QTimer::singleShot(5000, [] {
        if (QWidget* stuck = QApplication::activeModalWidget())
            stuck->close();
    });
    list.CmdRestore->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(accountStatus(id), "");
    // After a successful restore the list reloads and gains the restored account's row.
    EXPECT_GT(list.GrdData->Rows(), rowsBefore);
}

} // namespace
} // namespace pellory::test
