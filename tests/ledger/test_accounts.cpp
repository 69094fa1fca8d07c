// The account list and the account dialog: what the list shows and totals,
// the name rule, the delete with its loan check and hidden records, the
// administrator's limits, and how an edit keeps the account's codes.
#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "ledger/AccountStore.h"
#include "ledger/FrmAccount.h"
#include "ledger/FrmAccountInfo.h"
#include "ledger/FrmInfo.h"
#include "ledger/ModFunction.h"
#include "platform/FlexGrid.h"
#include "support/KeyTyping.h"
#include "support/ScriptedMessages.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace pellory::test {
namespace {

const QString kSelectAccount = QStringLiteral("请选择一个账户!");

// Fixture for the account tests: each test starts on a fresh DbTest database, signed in as the
// ordinary user ALICE, and all shared state it touches on MainCls or FrmAccount is reset in
// TearDown.
class AccountsTest : public DbTest {
protected:
    // Signs in as ALICE in group "0002" and sets the display name that a new account's holder box
    // shows. AnimationSleep becomes a no-op so windows open without waiting.
    void SetUp() override
    {
        DbTest::SetUp();
        signIn("ALICE", "0002");
        MainCls().PubLoginName(QStringLiteral("爱丽丝"));
        MainCls().AnimationSleep = [](int) {};
    }
    // Undoes each global that SetUp or a test changed, then tears down the database. The order
    // matters: the next test must start signed out, with no display name, no sleep hook and no
    // restore dialog hook.
    void TearDown() override
    {
        signIn("", "");
        MainCls().PubLoginName(QString());
        MainCls().AnimationSleep = nullptr;
        FrmAccount::RestoreDialog() = nullptr;
        DbTest::TearDown();
    }

    // Both values go to MainCls; the group id is wrapped in a Value. An empty id and group is how
    // TearDown signs out.
    static void signIn(const char* id, const char* group)
    {
        MainCls().PubLoginID(QString::fromLatin1(id));
        MainCls().PubLoginGroupID(Value(QString::fromLatin1(group)));
    }

    // An account row written straight into the table; returns its id.
    qint64 account(const QString& name, double balance, const char* user = "ALICE", const char* bill = "2001",
                   const char* status = nullptr, const char* bank = "1001", const char* type = "0101")
    {
        // Account number, opening date 2024-03-01 and holder are fixed. A null status is written
        // as SQL NULL, not as quoted text, so default rows are live with RecStatus NULL. The name
        // is put into the SQL as given, so names passed here must not contain a single quote.
        env->exec(QStringLiteral("insert into AccountInfo (AName,AccountType,Bank,Account,Bill,sDate,Person,Msum,UserID,"
                                 "RecStatus) values ('%1','%2','%3','6222','%4','2024-03-01','持有人',%5,'%6',%7)")
                      .arg(name, QLatin1String(type), QLatin1String(bank), QLatin1String(bill))
                      .arg(balance)
                      .arg(QLatin1String(user),
                           status ? QStringLiteral("'%1'").arg(QLatin1String(status)) : QStringLiteral("NULL")));
        // The id of the row inserted just above, read from the shared database.
        return db().LastInsertId();
    }

    QString field(qint64 id, const char* column)
    {
        // NULL comes back as "<null>", so a test can tell NULL from empty text. The column is put
        // into the select as given, so an expression such as typeof(Msum) works too.
        return env->scalar(QStringLiteral("select coalesce(%1,'<null>') from AccountInfo where ID=%2")
                               .arg(QLatin1String(column))
                               .arg(id));
    }

    static std::unique_ptr<FrmAccount> openList()
    {
        // Form_Load alone fills GrdData; the window is never shown, so tests read the grid
        // straight away.
        auto w = std::make_unique<FrmAccount>();
        w->Form_Load();
        return w;
    }

    static int rowOf(const FlexGrid& grid, const QString& name)
    {
        // Row 0 holds the headings, so the search starts at 1. The result 0 means "not found",
        // which is also the heading row, so callers assert it is above 0 when that matters.
        for (int r = 1; r < grid.Rows(); ++r)
            if (grid.TextMatrix(r, AccountStore::ColName) == name)
                return r;
        return 0;
    }

    static std::unique_ptr<FrmAccountInfo> openDialog(const char* mode, qint64 id = 0)
    {
        auto d = std::make_unique<FrmAccountInfo>();
        // OpMode picks add or edit. AccountID is set only for a non-zero id and before Form_Load,
        // because the load reads it to fill an Edit dialog.
        d->OpMode = QString::fromLatin1(mode);
        if (id)
            d->AccountID = QString::number(id);
        d->Form_Load();
        return d;
    }

    static void fill(FrmAccountInfo& d, const QString& name, const QString& number, const QString& balance)
    {
        // Only name, number and balance are set; type, bank, currency and date keep what Form_Load
        // chose.
        d.TxtAName->setText(name);
        d.TxtAccount->setText(number);
        d.TxtMsum->setText(balance);
    }

    // Runs act on the next modal window while the code under test waits in
    // it; a window that is still open after the deadline is closed and fails
    // the test instead of hanging it.
    static void whenModal(std::function<void(QWidget*)> act)
    {
        // The timer lives on the heap and frees itself with deleteLater, because this function
        // returns before the code under test enters the modal loop.
        auto* timer = new QTimer;
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        QObject::connect(timer, &QTimer::timeout, [timer, started, act] {
            // activeModalWidget is null until the modal loop runs, so the check repeats every 10
            // ms until a window appears or 5000 ms pass.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                timer->stop();
                timer->deleteLater();
                act(modal);
                // act may close or destroy the window; the QPointer turns null if it was
                // destroyed, so only a window that still exists and is visible counts as left
                // open.
                if (QPointer<QWidget> still = modal; still && still->isVisible()) {
                    ADD_FAILURE() << "modal window left open";
                    still->close();
                }
            } else if (started->elapsed() > 5000) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "no modal window came up";
            }
        });
        timer->start(10);
    }
};

TEST_F(AccountsTest, ListShowsTheUsersLiveAccountsAndTheirTotal)
{
    const qint64 yuan = account("工资卡", 100);
    account("美元户", 50.5, "ALICE", "2002");
    // Status "D" marks a deleted account, which the list must leave out; BOB's account below is
    // left out as another user's.
    account("旧账户", 999, "ALICE", "2001", "D");
    account("鲍勃的", 777, "BOB");
    ScriptedMessages boxes;
    auto w = openList();
    const FlexGrid& g = *w->GrdData;
    // The heading row, ALICE's two live accounts and the total row.
    ASSERT_EQ(g.Rows(), 4);   // heads, two accounts, total
    EXPECT_EQ(g.TextMatrix(0, AccountStore::ColBalance), QStringLiteral("当前余额"));
    // The ID column is kept but has zero width; the edit and delete code reads the id from it.
    EXPECT_EQ(g.ColWidth(AccountStore::ColID), 0);
    const int r = rowOf(g, QStringLiteral("工资卡"));
    ASSERT_GT(r, 0);
    // The id cell is read through Value::leadingNumber and rounded, then compared with the id the
    // insert returned.
    EXPECT_EQ(std::llround(Value::leadingNumber(g.TextMatrix(r, AccountStore::ColID))), yuan);
    EXPECT_EQ(g.TextMatrix(r, AccountStore::ColType), QStringLiteral("活期存款"));
    EXPECT_EQ(g.TextMatrix(r, AccountStore::ColBank), QStringLiteral("中国工商银行"));
    EXPECT_EQ(g.TextMatrix(r, AccountStore::ColCurrency), QStringLiteral("人民币"));
    // Account rows show two decimals, while the total row below shows the plain sum: 100 + 50.5 =
    // "150.5".
    EXPECT_EQ(g.TextMatrix(r, AccountStore::ColBalance), QStringLiteral("100.00"));
    EXPECT_EQ(g.TextMatrix(3, AccountStore::ColDate), QStringLiteral("合计："));
    EXPECT_EQ(g.TextMatrix(3, AccountStore::ColBalance), QStringLiteral("150.5"));
    EXPECT_TRUE(g.TextMatrix(3, AccountStore::ColID).isEmpty());
    EXPECT_TRUE(boxes.boxes.empty());
    // The restore button is hidden for an ordinary user;
    // AdministratorCannotCreateAccountsAndSeesRestore covers the other case.
    EXPECT_FALSE(w->CmdRestore->isVisibleTo(w.get()));

    // The total row is no account: edit does nothing, delete asks for one.
    w->GrdData->setRow(3);
    // Row 3 is the total row, whose id cell is empty: edit shows no box and opens nothing, while
    // delete refuses with kSelectAccount.
    w->CmdEdit->click();
    EXPECT_TRUE(boxes.boxes.empty());
    w->CmdDelete->click();
    EXPECT_EQ(boxes.lastText(), kSelectAccount);
}

TEST_F(AccountsTest, AnEmptyListHasNoTotalRowAndNothingToDelete)
{
    // Only another user's account exists, so ALICE's grid has just the heading row and no total
    // row.
    account("鲍勃的", 777, "BOB");
    ScriptedMessages boxes;
    auto w = openList();
    EXPECT_EQ(w->GrdData->Rows(), 1);
    w->CmdDelete->click();
    EXPECT_EQ(boxes.lastText(), kSelectAccount);
    w->CmdEdit->click();
    // Both delete and edit refuse with the same text, giving two boxes.
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.lastText(), kSelectAccount);
}

TEST_F(AccountsTest, NewNameMustBeUnusedAmongTheUsersRowsDeletedOnesIncluded)
{
    // A live name, a deleted name and another user's name. The cases show the check ignores case
    // and surrounding blanks, and counts deleted rows, but only among ALICE's own rows.
    account("Cash", 1);
    account("Old", 1, "ALICE", "2001", "D");
    account("Shared", 1, "BOB");
    const struct {
        const char* name;
        bool added;
    } cases[] = {
        {"Cash", false}, {"CASH", false}, {"old", false}, {" Old ", false},
        {"Shared", true}, {"New", true}, {"Ann's", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages boxes;
        // The row count before the attempt; a refused save must leave it unchanged.
        const QString before = env->scalar("select count(*) from AccountInfo");
        auto d = openDialog("AddNew");
        fill(*d, QString::fromUtf8(c.name), QStringLiteral("6222"), QStringLiteral("10"));
        d->CmdOk->click();
        EXPECT_EQ(d->IsSaved, c.added);
        if (c.added) {
            EXPECT_TRUE(boxes.boxes.empty());
            // The quote in "Ann's" is doubled for the SQL literal; the save itself had to store
            // the name with its quote.
            EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from AccountInfo where AName='%1' and UserID='ALICE'")
                                      .arg(QString::fromUtf8(c.name).replace(u'\'', QStringLiteral("''")))),
                      "1");
        } else {
            EXPECT_EQ(boxes.lastText(), QStringLiteral("账号名称已经存在，请检查!"));
            EXPECT_EQ(env->scalar("select count(*) from AccountInfo"), before);
        }
    }
}

TEST_F(AccountsTest, NewAccountStoresWhatTheDialogShows)
{
    const struct {
        const char* typed;
        double stored;
    } balances[] = {{"", 0}, {"12.5", 12.5}, {"  3 ", 3}};
    for (const auto& b : balances) {
        SCOPED_TRACE(b.typed);
        ScriptedMessages boxes;
        auto d = openDialog("AddNew");
        // The defaults of a new account: the signed-in display name as holder, today as date, and
        // the first currency, whose code in LstBill is "2001".
        EXPECT_EQ(d->TxtPerson->text(), QStringLiteral("爱丽丝"));
        EXPECT_EQ(d->DTPsDate->date(), QDate::currentDate());
        EXPECT_EQ(d->CboBill->currentIndex(), 0);
        EXPECT_EQ(d->LstBill->currentItem()->text(), QStringLiteral("2001"));
        // OK stays disabled until the boxes filled below have text.
        EXPECT_FALSE(d->CmdOk->isEnabled());
        const QString name = QStringLiteral("账户") + QString::fromLatin1(b.typed).trimmed();
        fill(*d, name, QStringLiteral("6222 0001"), QString::fromLatin1(b.typed));
        EXPECT_TRUE(d->CmdOk->isEnabled());
        // LstBill holds one code for each CboBill entry, and choosing an entry moves it to the
        // same row; that row gives the Bill code saved, here "2002".
        d->CboBill->setCurrentIndex(1);
        EXPECT_EQ(d->LstBill->currentRow(), 1);
        d->DTPsDate->setDate(QDate(2023, 7, 9));
        d->CmdOk->click();
        ASSERT_TRUE(d->IsSaved);
        const QString id = env->scalar(QStringLiteral("select ID from AccountInfo where AName='%1'").arg(name));
        // typeof shows Msum is stored as a real number, not as the typed text.
        EXPECT_EQ(field(id.toLongLong(), "typeof(Msum)"), "real");
        EXPECT_DOUBLE_EQ(env->scalar(QStringLiteral("select Msum from AccountInfo where ID=%1").arg(id)).toDouble(), b.stored);
        EXPECT_EQ(field(id.toLongLong(), "Bill"), "2002");
        // Type and bank were left at their defaults; the type entry chosen on load stores code
        // "0100".
        EXPECT_EQ(field(id.toLongLong(), "AccountType"), "0100");
        EXPECT_EQ(field(id.toLongLong(), "sDate"), "2023-07-09");
        EXPECT_EQ(field(id.toLongLong(), "Person"), QStringLiteral("爱丽丝"));
        EXPECT_EQ(field(id.toLongLong(), "RecStatus"), "<null>");
        // Adding leaves AccountID empty, even after a save.
        EXPECT_TRUE(d->AccountID.isEmpty());
    }
    // The balance box takes numbers only; the full-width stop is the point,
    // the full-width comma is refused like any other character.
    auto d = openDialog("AddNew");
    ScriptedMessages boxes;
    // "5" is taken and "a" is refused with the box "请输入数字". In the committed text the full-width
    // stop becomes "." and the comma is dropped, giving "525.5".
    typeText(d->TxtMsum, QStringLiteral("5a"));
    commitText(d->TxtMsum, QStringLiteral("，25。5"));
    EXPECT_EQ(d->TxtMsum->text(), QStringLiteral("525.5"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入数字"));
}

TEST_F(AccountsTest, SaveChecksNameThenNumber)
{
    const struct {
        const char* name;
        const char* number;
        const char* box;
        const char* refused;
    } cases[] = {
        {"  ", "6222", "账号名称不能为空!", "TxtAName"},
        {"卡", " ", "账号不能为空!", "TxtAccount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        ScriptedMessages boxes;
        auto d = openDialog("AddNew");
        fill(*d, QString::fromUtf8(c.name), QString::fromUtf8(c.number), QString());
        d->CmdOk->click();
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box));
        EXPECT_FALSE(d->IsSaved);
        auto* refused = d->findChild<QLineEdit*>(QLatin1String(c.refused));
        ASSERT_NE(refused, nullptr);
        // A refused box is coloured kRefusedColour, and typing into it clears the colour. Nothing
        // is written in either case.
        EXPECT_EQ(BoxColour(refused), kRefusedColour);
        refused->setText(QStringLiteral("x"));
        EXPECT_NE(BoxColour(refused), kRefusedColour);
        EXPECT_EQ(env->scalar("select count(*) from AccountInfo"), "0");
    }
    auto d = openDialog("AddNew");
    // Exit clears IsSaved even if it was set, so the caller never takes a dialog that was left
    // through Exit as saved.
    d->IsSaved = true;
    d->CmdExit->click();
    EXPECT_FALSE(d->IsSaved);
}

TEST_F(AccountsTest, EnterMovesThroughTheDialogWithoutSaving)
{
    ScriptedMessages boxes;
    auto d = openDialog("AddNew");
    // Focus moves only in a shown, active window, so the dialog is shown and events are processed
    // before Enter is pressed.
    d->show();
    d->activateWindow();
    QCoreApplication::processEvents();
    fill(*d, QStringLiteral("卡"), QStringLiteral("1"), QString());
    d->TxtAName->setFocus();
    // The order that Return follows: name, type, bank, number, currency. Each step starts from
    // whatever widget has focus, so a wrong step also shows which widget it started from.
    const QWidget* expected[] = {d->CboAccountType, d->CboBank, d->TxtAccount, d->CboBill};
    for (const QWidget* next : expected) {
        QWidget* from = QApplication::focusWidget();
        ASSERT_NE(from, nullptr);
        pressKey(from, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), next) << from->objectName().toStdString();
    }
    // The lists take no typing.
    const int chosen = d->CboBill->currentIndex();
    // Typing into the currency list changes neither its choice nor anything saved.
    typeText(d->CboBill, QStringLiteral("x1"));
    EXPECT_EQ(d->CboBill->currentIndex(), chosen);
    EXPECT_FALSE(d->IsSaved);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(env->scalar("select count(*) from AccountInfo"), "0");
    d->close();
}

TEST_F(AccountsTest, EditingAnAccountKeepsItsBalanceAsShown)
{
    // Expenses took one balance below zero; another has more digits than a
    // short text shows. Saving a changed remark writes each back unchanged.
    const struct {
        double stored;
        const char* shown;
    } cases[] = {{-400.5, "-400.5"}, {1234.56, "1234.56"}, {0.1 + 0.2, "0.3"}, {0, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const qint64 id = account(QStringLiteral("卡%1").arg(c.shown), 1);
        // Seventeen significant digits store the exact double: 0.1 + 0.2 is 0.30000000000000004,
        // which the dialog shows as "0.3" and yet writes back unchanged when only the remark
        // changed.
        env->exec(QStringLiteral("update AccountInfo set Msum=%1 where ID=%2").arg(c.stored, 0, 'g', 17).arg(id));
        ScriptedMessages boxes;
        auto d = openDialog("Edit", id);
        EXPECT_EQ(d->TxtMsum->text(), QString::fromLatin1(c.shown));
        d->TxtRemark->setText(QStringLiteral("新说明"));
        d->CmdOk->click();
        ASSERT_TRUE(d->IsSaved) << boxes.lastText().toStdString();
        EXPECT_DOUBLE_EQ(field(id, "Msum").toDouble(), c.stored);
    }
    // A minus that stands alone or before a blank is no number.
    for (const char* typed : {"-", "- 5", "--5", "-1e3"})
        EXPECT_FALSE(AccountStore::ParseBalance(QString::fromLatin1(typed)).has_value()) << typed;
}

TEST_F(AccountsTest, EditSelectsCodesByCodeAndKeepsADeletedCode)
{
    // A second currency named like the dollar, and a bank deleted since the
    // accounts were opened. Whichever dollar an account has, it keeps it.
    env->exec("insert into act (acode,aname,SYS,UserID) values ('2007','美元','1','ALICE')");
    env->exec("insert into BillRate (Acode,PName,PPrice,SYS,RecStatus) values ('2007','美元',7,'1','')");
    env->exec("insert into act (acode,aname,SYS,UserID,RecStatus) values ('1007','城市银行','1','ALICE','D')");
    // An account named "其他", so that the rename below hits a name already in use.
    account("其他", 1);
    for (const char* bill : {"2002", "2007"}) {
        SCOPED_TRACE(bill);
        const qint64 id = account(QStringLiteral("外币卡") + QLatin1String(bill), 80.25, "ALICE", bill, nullptr, "1007", "0103");
        ScriptedMessages boxes;
        auto d = openDialog("Edit", id);
        EXPECT_EQ(d->TxtAName->text(), QStringLiteral("外币卡") + QLatin1String(bill));
        EXPECT_EQ(d->TxtMsum->text(), QStringLiteral("80.25"));
        EXPECT_EQ(d->DTPsDate->date(), QDate(2024, 3, 1));
        EXPECT_EQ(d->TxtPerson->text(), QStringLiteral("持有人"));
        EXPECT_TRUE(d->CmdOk->isEnabled());
        // Both currencies show as 美元, but LstBill at the chosen row holds the account's own code,
        // so the entry was chosen by code, not by text.
        EXPECT_EQ(d->CboBill->currentText(), QStringLiteral("美元"));
        EXPECT_EQ(d->LstBill->currentItem()->text(), QLatin1String(bill));
        // The deleted bank is still offered and selected, so saving keeps the account's bank code.
        EXPECT_EQ(d->CboBank->currentText(), QStringLiteral("城市银行"));
        EXPECT_EQ(d->LstBank->currentItem()->text(), QStringLiteral("1007"));
        EXPECT_EQ(d->LstAccountType->currentItem()->text(), QStringLiteral("0103"));

        // Renaming to another account's name is allowed on edit; the balance
        // is written back as typed.
        d->TxtAName->setText(QStringLiteral("其他"));
        d->TxtMsum->setText(QStringLiteral("60"));
        d->CmdOk->click();
        ASSERT_TRUE(d->IsSaved);
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(field(id, "Bill"), QLatin1String(bill));
        EXPECT_EQ(field(id, "Bank"), "1007");
        EXPECT_EQ(field(id, "AccountType"), "0103");
        EXPECT_EQ(field(id, "AName"), QStringLiteral("其他"));
        // The balance typed as "60" reads back as "60".
        EXPECT_EQ(field(id, "Msum"), "60");
        EXPECT_TRUE(d->AccountID.isEmpty());
    }
}

TEST_F(AccountsTest, DeleteIsRefusedOnlyByALiveLoanOfTheUser)
{
    const struct {
        const char* name;
        const char* reference;   // names the account as :id
        bool deleted;
    } cases[] = {
        {"live loan", "insert into Debt (BTYPE,Bact,Msum,RecStatus,UserID,Bill) values ('1',:id,10,'','ALICE','2001')", false},
        {"loan with NULL status", "insert into Debt (BTYPE,Bact,Msum,UserID,Bill) values ('0',:id,10,'ALICE','2001')", false},
        {"deleted loan", "insert into Debt (BTYPE,Bact,Msum,RecStatus,UserID,Bill) values ('1',:id,10,'D','ALICE','2001')", true},
        {"repayment only", "insert into DebtDtl (SID,EnOut,RAct,RSum,RecStatus,UserID) values (99,'O',:id,5,'','ALICE')", true},
        {"nothing", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its account in a new TestEnv, which the list then reads, so a Debt or
        // DebtDtl row from one case cannot affect the next.
        TestEnv fresh;
        fresh.exec("insert into AccountInfo (AName,AccountType,Bank,Account,Bill,Msum,UserID) "
                   "values ('卡','0101','1001','1','2001',100,'ALICE')");
        const QString id = fresh.scalar("select ID from AccountInfo");
        if (c.reference)
            fresh.exec(QString::fromUtf8(c.reference).replace(QStringLiteral(":id"), id));
        ScriptedMessages boxes;
        auto w = openList();
        w->GrdData->setRow(1);
        w->CmdDelete->click();
        ASSERT_GE(boxes.boxes.size(), 1u);
        // The first box is always the confirmation naming the account. A refusal follows it only
        // after the loan check.
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("确定要删除账户<卡>吗?基于此账户的所有收支记录将会删除！"));
        EXPECT_EQ(fresh.scalar(QStringLiteral("select coalesce(RecStatus,'') from AccountInfo where ID=") + id),
                  c.deleted ? "D" : "");
        if (c.deleted) {
            EXPECT_EQ(boxes.boxes.size(), 1u);
            // After a delete the list reloads; with no account left it has no total row.
            EXPECT_EQ(w->GrdData->Rows(), 1);
        } else {
            EXPECT_EQ(boxes.lastText(), QStringLiteral("债权管理或债务管理中用到此账户，\n"
                                                       "应该先删除债权管理或债务管理中的引用到此账户的记录，才能删除！"));
        }
    }
}

TEST_F(AccountsTest, DeleteHidesOnlyLiveRecordsAndMovesNoBalance)
{
    const qint64 gone = account("要删的", 100);
    const qint64 kept = account("留下的", 40);
    // Records on the deleted account with status '', NULL and 'D', and one on the kept account.
    const char* rows[] = {
        "(1,'9001',10,:gone,''),",   "(2,'9001',20,:gone,NULL),", "(3,'9001',30,:gone,'D'),",
        "(4,'8001',40,:kept,'')",
    };
    QString values;
    for (const char* r : rows)
        values += QString::fromLatin1(r);
    values.replace(QStringLiteral(":gone"), QString::number(gone)).replace(QStringLiteral(":kept"), QString::number(kept));
    env->exec("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,RecStatus) values " + values);

    ScriptedMessages boxes;
    // Only the first confirmation is answered No; the second click's confirmation goes ahead, as
    // the checks after it show.
    boxes.answer(mb::No);
    auto w = openList();
    w->GrdData->setRow(rowOf(*w->GrdData, QStringLiteral("要删的")));
    w->CmdDelete->click();
    EXPECT_EQ(field(gone, "RecStatus"), "<null>");   // No keeps everything

    w->CmdDelete->click();
    EXPECT_EQ(env->scalar("select group_concat(ID||'='||coalesce(RecStatus,'<null>'), ' ') from "
                          "(select * from Tbl_InExData order by ID)"),
              "1=E 2=E 3=D 4=");
    EXPECT_EQ(field(gone, "RecStatus"), "D");
    // Deleting moves no money: the deleted account keeps its 100 and the kept account its 40.
    EXPECT_EQ(field(gone, "Msum"), "100");
    EXPECT_EQ(field(kept, "Msum"), "40");
    ASSERT_EQ(w->GrdData->Rows(), 3);
    // The total row now holds only the kept account.
    EXPECT_EQ(w->GrdData->TextMatrix(2, AccountStore::ColBalance), QStringLiteral("40"));
}

TEST_F(AccountsTest, AdministratorCannotCreateAccountsAndSeesRestore)
{
    signIn("ADMIN", "0001");
    ScriptedMessages boxes;
    auto w = openList();
    EXPECT_TRUE(w->CmdRestore->isVisibleTo(w.get()));
    // Without a RestoreDialog hook the button is shown to the administrator but disabled.
    EXPECT_FALSE(w->CmdRestore->isEnabled());   // until the restore window is there
    w->CmdAddnew->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("您是管理员组的成员，系统不希望您来新增账户信息，\n"
                                               "请在<系统设置>的<用户权限>中新增一个普通用户，\n"
                                               "再以这个用户的身份登录，再新增账户信息。\n"
                                               "或使用<向导操作>的<增加一个用户>来操作。"));
    // Only the bits under 0x70 of the box style are compared with mb::Exclamation.
    EXPECT_EQ(boxes.boxes[0].style & 0x70, mb::Exclamation);
    EXPECT_EQ(env->scalar("select count(*) from AccountInfo"), "0");

    // With a restore window installed the button opens it and reloads.
    env->exec("insert into AccountInfo (AName,AccountType,Bank,Account,Bill,Msum,UserID,RecStatus) "
              "values ('回来','0101','1001','1','2001',5,'ADMIN','D')");
    // RestoreDialog is a global hook. This one marks every row live again and returns true, which
    // makes the list reload; TearDown clears it.
    FrmAccount::RestoreDialog() = [this](QWidget*) {
        env->exec("update AccountInfo set RecStatus=''");
        return true;
    };
    // LoadList checks the hook again, so only after a reload does the button become enabled.
    w->LoadList();
    EXPECT_TRUE(w->CmdRestore->isEnabled());
    w->CmdRestore->click();
    // The restored ADMIN account and its total row.
    EXPECT_EQ(w->GrdData->Rows(), 3);
}

TEST_F(AccountsTest, ListOpensTheDialogAndFollowsWhatItSaved)
{
    ScriptedMessages boxes;
    auto w = openList();
    // whenModal must be armed before the click, because the click does not return until the dialog
    // is closed.
    whenModal([](QWidget* modal) {
        auto* d = qobject_cast<FrmAccountInfo*>(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->OpMode, QStringLiteral("AddNew"));
        d->TxtAName->setText(QStringLiteral("钱包"));
        // A lone "-" is taken as an account number, unlike a balance.
        d->TxtAccount->setText(QStringLiteral("-"));
        d->TxtMsum->setText(QStringLiteral("30"));
        d->CmdOk->click();
    });
    w->CmdAddnew->click();
    // The list reloads after a saved add: the heading row, the new account and the total.
    ASSERT_EQ(w->GrdData->Rows(), 3);
    EXPECT_EQ(w->GrdData->TextMatrix(2, AccountStore::ColBalance), QStringLiteral("30"));

    whenModal([](QWidget* modal) {
        auto* d = qobject_cast<FrmAccountInfo*>(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->OpMode, QStringLiteral("Edit"));
        EXPECT_EQ(d->TxtAName->text(), QStringLiteral("钱包"));
        d->TxtMsum->setText(QStringLiteral("45.5"));
        d->CmdOk->click();
    });
    w->GrdData->setRow(1);
    w->CmdEdit->click();
    // The edited row shows "45.50" and the total "45.5", the same two-decimal and plain formats as
    // in the first test.
    EXPECT_EQ(w->GrdData->TextMatrix(1, AccountStore::ColBalance), QStringLiteral("45.50"));
    EXPECT_EQ(w->GrdData->TextMatrix(2, AccountStore::ColBalance), QStringLiteral("45.5"));

    // Leaving with "退出" changes nothing.
    whenModal([](QWidget* modal) { static_cast<FrmAccountInfo*>(modal)->CmdExit->click(); });
    w->CmdEdit->click();
    // Exit leaves the 45.5 saved by the edit before it.
    EXPECT_EQ(env->scalar("select Msum from AccountInfo"), "45.5");
    EXPECT_TRUE(boxes.boxes.empty());
}

// A new user's first steps: a bank and a currency of their own, two accounts
// in them, an edit and a delete, with the list and its total following.
TEST_F(AccountsTest, AnOrdinaryUsersFirstSession)
{
    ScriptedMessages boxes;
    const auto addCode = [](const char* group, const QString& name, const QString& price) {
        // The group code chooses which code list the info window edits: here "10" gives a bank and
        // "20" a currency, which also takes a rate.
        auto w = ModFunction::NewInfoWindow(QString::fromLatin1(group));
        w->Form_Load();
        w->CmdAddnew->click();
        w->TxtInfo->setText(name);
        if (!price.isEmpty())
            w->TxtBillRate->setText(price);
        w->CmdSave->click();
    };
    addCode("10", QStringLiteral("社区银行"), QString());
    addCode("20", QStringLiteral("积分"), QStringLiteral("0.01"));
    // Each save shows one box, "保存成功！".
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("保存成功！"));

    auto list = openList();
    const auto addAccount = [](const QString& name, const QString& balance, const QString& bank, const QString& bill) {
        auto d = openDialog("AddNew");
        // Bank and currency are chosen by their shown text, and findText must find them; the new
        // bank and currency must already be in the lists.
        d->CboBank->setCurrentIndex(d->CboBank->findText(bank));
        d->CboBill->setCurrentIndex(d->CboBill->findText(bill));
        fill(*d, name, QStringLiteral("001"), balance);
        d->CmdOk->click();
        return d->IsSaved;
    };
    ASSERT_TRUE(addAccount(QStringLiteral("社区卡"), QStringLiteral("200"), QStringLiteral("社区银行"), QStringLiteral("人民币")));
    ASSERT_TRUE(addAccount(QStringLiteral("积分卡"), QStringLiteral("5000"), QStringLiteral("中国银行"), QStringLiteral("积分")));
    list->LoadList();
    ASSERT_EQ(list->GrdData->Rows(), 4);
    // The total adds the raw balances, 200 + 5000 = 5200, with no conversion for the currency
    // whose rate is 0.01.
    EXPECT_EQ(list->GrdData->TextMatrix(3, AccountStore::ColBalance), QStringLiteral("5200"));
    const int card = rowOf(*list->GrdData, QStringLiteral("社区卡"));
    EXPECT_EQ(list->GrdData->TextMatrix(card, AccountStore::ColBank), QStringLiteral("社区银行"));
    EXPECT_EQ(list->GrdData->TextMatrix(rowOf(*list->GrdData, QStringLiteral("积分卡")), AccountStore::ColCurrency),
              QStringLiteral("积分"));
    // The new currency received code "2007", and its rate against "2001" is the 0.01 typed above.
    EXPECT_DOUBLE_EQ(MainCls().GetBillRate(QStringLiteral("2007"), QStringLiteral("2001")), 0.01);

    const QString cardId = list->GrdData->TextMatrix(card, AccountStore::ColID);
    // The id comes from the grid's id cell, read the same way as in the first test.
    auto edit = openDialog("Edit", std::llround(Value::leadingNumber(cardId)));
    edit->TxtMsum->setText(QStringLiteral("250.5"));
    edit->CmdOk->click();
    list->LoadList();
    // 250.5 + 5000 = 5250.5 after the edit.
    EXPECT_EQ(list->GrdData->TextMatrix(3, AccountStore::ColBalance), QStringLiteral("5250.5"));

    list->GrdData->setRow(rowOf(*list->GrdData, QStringLiteral("积分卡")));
    // With no answer given, the confirmation goes ahead and the account is deleted.
    list->CmdDelete->click();
    ASSERT_EQ(list->GrdData->Rows(), 3);
    EXPECT_EQ(list->GrdData->TextMatrix(2, AccountStore::ColBalance), QStringLiteral("250.5"));
}

TEST_F(AccountsTest, TheListWindowIsOneSharedMdiChild)
{
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    FrmAccount* first = ModFunction::ShowAccountList(&area);
    ASSERT_NE(first, nullptr);
    // A second call returns the open window instead of a new one, and the area holds only one
    // subwindow.
    EXPECT_EQ(ModFunction::ShowAccountList(&area), first);
    ASSERT_EQ(area.subWindowList().size(), 1);
    QPointer<QMdiSubWindow> sub = area.subWindowList().first();
    EXPECT_EQ(sub->widget(), first);
    // The subwindow is sized to fit inside the area's viewport.
    EXPECT_LE(sub->width(), area.viewport()->width());

    QPointer<FrmAccount> closed = first;
    first->CmdExit->click();
    // Exit deletes the window later; flushing the deferred deletes lets the QPointers show that
    // the window and its subwindow are both gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(sub.isNull());
    // After it has closed, a new list window can be opened again in the same area.
    FrmAccount* second = ModFunction::ShowAccountList(&area);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(area.subWindowList().size(), 1);
    second->CmdExit->click();
    // The second window is closed and deleted too, before the area goes out of scope.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace pellory::test
