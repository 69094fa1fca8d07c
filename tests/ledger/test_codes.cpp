// The code window and its launchers: the next code of a group, saving names
// and prices, the checks before a save, and who may delete which code.
#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "ledger/CodeStore.h"
#include "ledger/FrmInfo.h"
#include "ledger/ModFunction.h"
#include "platform/FlexGrid.h"
#include "support/KeyTyping.h"
#include "support/ScriptedMessages.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace pellory::test {
namespace {

// The box text a successful save ends with; tests compare the last box shown against it rather
// than counting boxes.
const QString kSaved = QStringLiteral("保存成功！");

// Each test starts signed in as ALICE in group 0002, the group the delete matrix treats as an
// ordinary user, and TearDown clears the login before the database goes.
class CodesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        signIn("ALICE", "0002");
        // The sleep hook is replaced by one that returns at once, so loading and showing a window
        // never pauses the test.
        MainCls().AnimationSleep = [](int) {};
    }
    void TearDown() override
    {
        signIn("", "");
        MainCls().AnimationSleep = nullptr;
        DbTest::TearDown();
    }

    // Both login ID and group are set together; TearDown passes empty strings to clear them.
    static void signIn(const char* id, const char* group)
    {
        MainCls().PubLoginID(QString::fromLatin1(id));
        MainCls().PubLoginGroupID(Value(QString::fromLatin1(group)));
    }

    // The code window of a group as its launcher makes it, loaded.
    static std::unique_ptr<FrmInfo> open(const char* group)
    {
        // The group must be one the launcher knows; for any other, such as 30, it returns no
        // window and there is nothing to load.
        auto w = ModFunction::NewInfoWindow(QString::fromLatin1(group));
        w->Form_Load();
        return w;
    }

    // Makes the grid row of a code current; false when the code is not listed.
    static bool selectCode(FrmInfo& w, const QString& code)
    {
        // Row 0 is the heading and column 2 holds the code, so the scan starts at row 1 and stops
        // at the first row whose code matches.
        for (int r = 1; r < w.GrdData->Rows(); ++r) {
            if (w.GrdData->TextMatrix(r, 2) == code) {
                w.GrdData->setRow(r);
                return true;
            }
        }
        return false;
    }

    QString act(const QString& code, const char* column)
    {
        // coalesce turns a NULL into the text <null>, so a missing RecStatus reads differently
        // from an empty one: a new bank code expects <null>, a new price row expects "".
        return env->scalar(QStringLiteral("select coalesce(%1,'<null>') from act where acode='%2'")
                               .arg(QLatin1String(column), code));
    }
    QString rate(const QString& code, const char* column)
    {
        return env->scalar(QStringLiteral("select coalesce(%1,'<null>') from BillRate where Acode='%2'")
                               .arg(QLatin1String(column), code));
    }
};

// The next code is the group prefix plus a two-digit serial one above the highest code in the
// group, deleted rows counted: delivered banks end at 1006 so 1007 comes next, and a deleted 1050
// still pushes it to 1051. Once 1099 exists the group is full and NextCode gives an empty string.
TEST_F(CodesTest, NextCodeFollowsTheGroupsHighestCodeAndStopsAtSerial99)
{
    const struct {
        const char* name;
        const char* setup;   // statement run first, or nullptr
        const char* group;
        const char* expected;   // "" : the group is full
    } cases[] = {
        {"delivered banks", nullptr, "10", "1007"},
        {"deleted highest code is not reused", "insert into act (acode,aname,SYS,UserID,RecStatus) values ('1050','x','1','BOB','D')", "10", "1051"},
        {"empty group starts at serial 01", "delete from act where acode like '80%'", "80", "8001"},
        {"1098 is followed by 1099", "insert into act (acode,aname,SYS,UserID) values ('1098','x','1','BOB')", "10", "1099"},
        {"a group at 99 is full", "insert into act (acode,aname,SYS,UserID) values ('1099','x','1','BOB')", "10", ""},
        {"account types never yield serial 00", nullptr, "01", "0106"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expectations hold only if each case starts from the delivered rows; if the 1050 of
        // the second case were still there, the 1098 case would get 1051 instead of 1099.
        TestEnv fresh;
        if (c.setup)
            fresh.exec(QString::fromUtf8(c.setup));
        EXPECT_EQ(CodeStore(QString::fromLatin1(c.group)).NextCode(), QString::fromLatin1(c.expected));
    }
}

// With 1099 present, New shows one exclamation box naming 99, proposes no code and leaves the name
// box locked. A save that follows stops at the empty code check, so no 1100 row appears.
TEST_F(CodesTest, NewInAFullGroupIsRefusedAndProposesNothing)
{
    env->exec("insert into act (acode,aname,SYS,UserID) values ('1099','满','1','BOB')");
    ScriptedMessages boxes;
    auto w = open("10");
    w->CmdAddnew->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("99")));
    EXPECT_EQ(boxes.boxes[0].style & 0x70, mb::Exclamation);
    EXPECT_TRUE(w->TxtSno->text().isEmpty());
    EXPECT_FALSE(w->TxtInfo->isEnabled());
    w->CmdSave->click();
    // The code check runs before anything else, so with no proposed code the save stops on the
    // group's code heading and writes nothing.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("银行代号不能为空！"));
    EXPECT_EQ(env->scalar("select count(*) from act where acode='1100'"), "0");
}

// Each launcher group sets its own caption, heads and prefix. The list query keeps rows whose
// first two characters match the group and whose RecStatus is not D or is NULL, sorted by code.
TEST_F(CodesTest, LaunchersSetCaptionsHeadsAndQuery)
{
    const struct {
        const char* group;
        const char* codeHead;
        const char* nameHead;
        const char* caption;
    } cases[] = {
        {"10", "银行代号", "银行名称", "开户银行信息维护"},
        {"01", "账户类型代号", "账户类型名称", "账户类型信息维护"},
        {"20", "币种代号", "币种名称", "币种信息维护"},
        {"80", "收入项目代号", "收入项目名称", "收入项目信息维护"},
        {"90", "支出项目代号", "支出项目名称", "支出项目信息维护"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        auto w = open(c.group);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->LblSno->text(), QString::fromUtf8(c.codeHead));
        EXPECT_EQ(w->LblInfo->text(), QString::fromUtf8(c.nameHead));
        EXPECT_EQ(w->CodePrefix, QString::fromLatin1(c.group));
        // The query text is compared exactly, the double space before order by included.
        EXPECT_EQ(w->InfoSQL, QStringLiteral("select id,acode,aname from act where left(acode,2)='%1' and "
                                             "(Recstatus<>'D' or RecStatus is Null)  order by Acode")
                                  .arg(QLatin1String(c.group)));
        EXPECT_EQ(w->GrdData->Cols(), 4);
        EXPECT_EQ(w->GrdData->TextMatrix(0, 0), QStringLiteral("ID"));
        EXPECT_EQ(w->GrdData->TextMatrix(0, 2), QString::fromUtf8(c.codeHead));
        // Column 1 has zero width, so it is never seen in the list.
        EXPECT_EQ(w->GrdData->ColWidth(1), 0);
        EXPECT_EQ(w->GrdData->ColWidth(3), 5000);
        // Every listed row belongs to the group, in code order.
        ASSERT_GT(w->GrdData->Rows(), 1);
        for (int r = 1; r < w->GrdData->Rows(); ++r)
            EXPECT_TRUE(w->GrdData->TextMatrix(r, 2).startsWith(QLatin1String(c.group)));
        // The price box belongs only to the currency group 20 and is hidden for every other group.
        EXPECT_EQ(w->TxtBillRate->isVisibleTo(w.get()), std::string(c.group) == "20");
        EXPECT_FALSE(w->TxtInfo->isEnabled());
        EXPECT_EQ(BoxColour(w->TxtInfo), kLockedColour);
    }
    EXPECT_EQ(ModFunction::NewInfoWindow(QStringLiteral("30")), nullptr);
}

// The name is trimmed before saving and the quote is stored once. The row gets SYS 1, which the
// delete rules treat as user-made, while SYS 0 rows are system records that no one may delete. The
// creator is the signed-in user and RecStatus stays NULL.
TEST_F(CodesTest, NewNameWithAQuoteIsStoredOnceAndListed)
{
    ScriptedMessages boxes;
    auto w = open("10");
    w->CmdAddnew->click();
    EXPECT_EQ(w->IsEditMode, 0);
    EXPECT_EQ(w->TxtSno->text(), QStringLiteral("1007"));
    EXPECT_TRUE(w->TxtInfo->isEnabled());
    EXPECT_FALSE(w->TxtBillRate->isVisibleTo(w.get()));
    w->TxtInfo->setText(QStringLiteral("  O'Brien 银行 "));
    w->CmdSave->click();
    EXPECT_EQ(boxes.lastText(), kSaved);
    EXPECT_EQ(act("1007", "aname"), QStringLiteral("O'Brien 银行"));
    EXPECT_EQ(act("1007", "SYS"), "1");
    EXPECT_EQ(act("1007", "UserID"), "ALICE");
    EXPECT_EQ(act("1007", "RecStatus"), "<null>");
    // Only a currency code writes a price row; a bank code writes none.
    EXPECT_EQ(env->scalar("select count(*) from BillRate where Acode='1007'"), "0");
    // The list shows the new code; the boxes are empty and locked again.
    EXPECT_TRUE(selectCode(*w, QStringLiteral("1007")));
    EXPECT_TRUE(w->TxtSno->text().isEmpty());
    EXPECT_FALSE(w->TxtInfo->isEnabled());

    // Renaming keeps the code and escapes the quote again.
    w->CmdEdit->click();
    EXPECT_EQ(w->IsEditMode, 1);
    EXPECT_EQ(w->TxtInfo->text(), QStringLiteral("O'Brien 银行"));
    w->TxtInfo->setText(QStringLiteral("Bank's 'B'"));
    w->CmdSave->click();
    EXPECT_EQ(act("1007", "aname"), QStringLiteral("Bank's 'B'"));
    // The rename updates the row in place: the group's count still includes 1007 only once.
    EXPECT_EQ(env->scalar("select count(*) from act where acode like '10%'"), "8");
}

// A currency save writes the code row and a price row whose PName copies the name. After the
// delete both rows carry D, and the rate lookup against 2001 falls back to 0.
TEST_F(CodesTest, CurrencyInsertEditAndDeleteTouchBothTables)
{
    ScriptedMessages boxes;
    auto w = open("20");
    w->CmdAddnew->click();
    EXPECT_EQ(w->TxtSno->text(), QStringLiteral("2007"));
    // A new currency proposes a price of 1.0000; the stored 2.5 comes back on edit formatted to
    // four decimals, as 2.5000.
    EXPECT_EQ(w->TxtBillRate->text(), QStringLiteral("1.0000"));
    w->TxtInfo->setText(QStringLiteral("金币"));
    w->TxtBillRate->setText(QStringLiteral("2.5"));
    w->CmdSave->click();
    EXPECT_EQ(boxes.lastText(), kSaved);
    EXPECT_EQ(rate("2007", "PPrice"), "2.5");
    EXPECT_EQ(rate("2007", "PName"), QStringLiteral("金币"));
    EXPECT_EQ(rate("2007", "SYS"), "1");
    EXPECT_EQ(rate("2007", "RecStatus"), "");
    EXPECT_DOUBLE_EQ(MainCls().GetBillRate("2007", "2001"), 2.5);

    ASSERT_TRUE(selectCode(*w, "2007"));
    w->CmdEdit->click();
    EXPECT_EQ(w->TxtBillRate->text(), QStringLiteral("2.5000"));
    w->TxtInfo->setText(QStringLiteral("金元"));
    w->TxtBillRate->setText(QStringLiteral("3"));
    w->CmdSave->click();
    EXPECT_EQ(rate("2007", "PPrice"), "3");
    EXPECT_EQ(rate("2007", "PName"), QStringLiteral("金元"));

    ASSERT_TRUE(selectCode(*w, "2007"));
    w->CmdDelete->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("确定要删除 \n金元 吗?"));
    EXPECT_EQ(act("2007", "RecStatus"), "D");
    EXPECT_EQ(rate("2007", "RecStatus"), "D");
    EXPECT_DOUBLE_EQ(MainCls().GetBillRate("2007", "2001"), 0);
    EXPECT_FALSE(selectCode(*w, "2007"));
}

// For a currency code with no price row, edit shows 0.0000, and the save adds the row, taking
// PName from the existing code name.
TEST_F(CodesTest, EditingACurrencyWithoutPriceRowAddsTheRow)
{
    env->exec("insert into act (acode,aname,SYS,UserID) values ('2007','银币','1','ALICE')");
    ScriptedMessages boxes;
    auto w = open("20");
    ASSERT_TRUE(selectCode(*w, "2007"));
    w->CmdEdit->click();
    EXPECT_EQ(w->TxtBillRate->text(), QStringLiteral("0.0000"));
    w->TxtBillRate->setText(QStringLiteral("0.75"));
    w->CmdSave->click();
    EXPECT_EQ(boxes.lastText(), kSaved);
    EXPECT_EQ(rate("2007", "PPrice"), "0.75");
    EXPECT_EQ(rate("2007", "PName"), QStringLiteral("银币"));
    EXPECT_DOUBLE_EQ(MainCls().GetBillRate("2007", "2001"), 0.75);
}

// An empty or zero price gets the zero message. Anything unreadable, negative or with two points
// gets the other message. Spaces are trimmed and a leading point is accepted, so .5 is stored as
// 0.5.
TEST_F(CodesTest, RateCheckRefusesNoPositivePrice)
{
    const QString zero = QStringLiteral("汇率不能为空或为零!");
    const QString unreadable = QStringLiteral("请输入正确的汇率!");
    const struct {
        const char* typed;
        const char* stored;   // nullptr: refused
        // Accepted cases leave the box pointer null; only refused ones compare a message.
        const QString* box = nullptr;
    } cases[] = {
        {"", nullptr, &zero}, {"0", nullptr, &zero}, {"0.0000", nullptr, &zero}, {".", nullptr, &unreadable},
        {"abc", nullptr, &unreadable}, {"-2", nullptr, &unreadable}, {"7.1.2", nullptr, &unreadable},
        {".5", "0.5"}, {"2.5", "2.5"}, {" 8 ", "8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from a fresh database, so 2007 is proposed every time and nothing a
        // case leaves behind counts in the next.
        TestEnv fresh;
        ScriptedMessages boxes;
        auto w = open("20");
        w->CmdAddnew->click();
        w->TxtInfo->setText(QStringLiteral("试"));
        w->TxtBillRate->setText(QString::fromLatin1(c.typed));
        w->CmdSave->click();
        if (c.stored) {
            EXPECT_EQ(boxes.lastText(), kSaved);
            EXPECT_EQ(fresh.scalar("select PPrice from BillRate where Acode='2007'"), QString::fromLatin1(c.stored));
        } else {
            EXPECT_EQ(boxes.lastText(), *c.box);
            // A refused save paints the price box in the refused colour and writes no code row;
            // the next edit of the box takes the colour away.
            EXPECT_EQ(BoxColour(w->TxtBillRate), kRefusedColour);
            EXPECT_EQ(fresh.scalar("select count(*) from act where acode='2007'"), "0");
            // The refused colour goes with the next change.
            w->TxtBillRate->setText(QStringLiteral("1"));
            EXPECT_NE(BoxColour(w->TxtBillRate), kRefusedColour);
        }
    }
}

// The code is checked before the name, and a name of only spaces counts as empty. Nothing is
// written for 9016, the code that New proposed.
TEST_F(CodesTest, SaveChecksNameAndCodeFirst)
{
    ScriptedMessages boxes;
    auto w = open("90");
    w->CmdSave->click();   // nothing begun
    EXPECT_EQ(boxes.lastText(), QStringLiteral("支出项目代号不能为空！"));
    w->CmdAddnew->click();
    w->TxtInfo->setText(QStringLiteral("   "));
    w->CmdSave->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("支出项目名称不能为空！"));
    EXPECT_EQ(BoxColour(w->TxtInfo), kRefusedColour);
    w->TxtInfo->setText(QStringLiteral("宠物"));
    EXPECT_NE(BoxColour(w->TxtInfo), kRefusedColour);
    EXPECT_EQ(env->scalar("select count(*) from act where acode='9016'"), "0");
    // Typing into the price box goes through the amount filter.
    auto c = open("20");
    c->CmdAddnew->click();
    c->TxtBillRate->clear();
    // The amount filter drops the typed x, and on commit turns the ideographic full stop into a
    // point, which leaves 1.5.
    typeText(c->TxtBillRate, QStringLiteral("1x"));
    commitText(c->TxtBillRate, QStringLiteral("。5"));
    EXPECT_EQ(c->TxtBillRate->text(), QStringLiteral("1.5"));
}

// A price row for 2007 already exists by the time of the save, so the price insert fails on the
// unique key. The error shows in a critical box, the code row written in the same save is undone,
// and the proposed code stays in its box.
TEST_F(CodesTest, RefusedStatementShowsTheDatabaseErrorAndWritesNothing)
{
    ScriptedMessages boxes;
    auto w = open("20");
    w->CmdAddnew->click();
    // Another program took the price row of the proposed code meanwhile.
    env->exec("insert into BillRate (Acode,PName,PPrice,SYS,RecStatus) values ('2007','x',1,'1','')");
    w->TxtInfo->setText(QStringLiteral("金币"));
    w->CmdSave->click();
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_NE(boxes.lastText(), kSaved);
    EXPECT_EQ(boxes.boxes.back().style & 0x70, mb::Critical);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive)) << boxes.lastText().toStdString();
    // The code row of the same save went back with it.
    EXPECT_EQ(env->scalar("select count(*) from act where acode='2007'"), "0");
    EXPECT_EQ(w->TxtSno->text(), QStringLiteral("2007"));
}

// System rows (SYS 0) are refused for every user. A user row may be deleted by its creator, whose
// ID is matched without regard to letter case, or by a login in group 0001. Anyone else is told
// who may delete it. Answering No to the confirmation keeps the row.
TEST_F(CodesTest, DeleteRightsMatrix)
{
    const struct {
        const char* name;
        const char* sys;
        const char* creator;
        const char* login;
        const char* group;
        int answer;
        bool deleted;
        const char* lastBox;
    } cases[] = {
        {"delivered row, administrator", "0", "ADMIN", "ADMIN", "0001", mb::Yes, false, "不能删除系统记录!"},
        {"delivered row, ordinary user", "0", "ALICE", "ALICE", "0002", mb::Yes, false, "不能删除系统记录!"},
        {"creator", "1", "ALICE", "ALICE", "0002", mb::Yes, true, "确定要删除 \n测试 吗?"},
        {"creator, other letter case", "1", "ALICE", "alice", "0002", mb::Yes, true, "确定要删除 \n测试 吗?"},
        {"administrator, not creator", "1", "ALICE", "ROOT", "0001", mb::Yes, true, "确定要删除 \n测试 吗?"},
        {"another user", "1", "ALICE", "BOB", "0002", mb::Yes, false, "对不起，管理员或创建者ALICE才能删除这条记录!"},
        {"creator answers No", "1", "ALICE", "ALICE", "0002", mb::No, false, "确定要删除 \n测试 吗?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv fresh;
        fresh.exec(QStringLiteral("insert into act (acode,aname,SYS,UserID) values ('8050','测试','%1','%2')")
                       .arg(QLatin1String(c.sys), QLatin1String(c.creator)));
        signIn(c.login, c.group);
        ScriptedMessages boxes;
        // This sets the reply given to the confirmation box that the delete asks.
        boxes.answer(c.answer);
        auto w = open("80");
        ASSERT_TRUE(selectCode(*w, "8050"));
        w->CmdDelete->click();
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.lastBox));
        // coalesce makes NULL and an empty RecStatus both read as not deleted; a delete sets D and
        // takes the code out of the list.
        EXPECT_EQ(fresh.scalar("select coalesce(RecStatus,'') from act where acode='8050'"), c.deleted ? "D" : "");
        EXPECT_EQ(selectCode(*w, "8050"), !c.deleted);
    }
}

// With every income code deleted, the list holds only its heading row. Edit and Delete then show
// no box and leave the boxes empty and locked.
TEST_F(CodesTest, EditAndDeleteOnAnEmptyListDoNothing)
{
    env->exec("update act set RecStatus='D' where acode like '80%'");
    ScriptedMessages boxes;
    auto w = open("80");
    EXPECT_EQ(w->GrdData->Rows(), 1);
    w->CmdEdit->click();
    w->CmdDelete->click();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(w->TxtSno->text().isEmpty());
    EXPECT_FALSE(w->TxtInfo->isEnabled());
}

// The code box is always disabled and locked-coloured, and the name box opens only during New or
// Edit. The price box stays enabled throughout and changes colour only when a price is refused and
// when the box changes afterwards.
TEST_F(CodesTest, BoxStatesAndColoursThroughLoadNewEditAndSave)
{
    ScriptedMessages boxes;
    auto w = open("20");
    const QColor locked = kLockedColour;
    struct State {
        bool nameOpen;
        QColor rateColour;
    };
    const auto expect = [&](const char* step, State s) {
        SCOPED_TRACE(step);
        EXPECT_FALSE(w->TxtSno->isEnabled());
        EXPECT_EQ(BoxColour(w->TxtSno), locked);
        EXPECT_EQ(w->TxtInfo->isEnabled(), s.nameOpen);
        EXPECT_EQ(BoxColour(w->TxtInfo) == locked, !s.nameOpen);
        // The price box is never disabled; its colour is the one the load or
        // the last reset gave it.
        EXPECT_TRUE(w->TxtBillRate->isEnabled());
        EXPECT_EQ(BoxColour(w->TxtBillRate), s.rateColour);
        // The code in its locked box reads in the ordinary text colour.
        EXPECT_EQ(w->TxtSno->palette().color(QPalette::Disabled, QPalette::Text),
                  w->TxtSno->palette().color(QPalette::Active, QPalette::Text));
    };
    expect("load", {false, locked});
    w->CmdAddnew->click();
    EXPECT_EQ(w->TxtBillRate->text(), QStringLiteral("1.0000"));
    expect("new", {true, locked});
    w->TxtInfo->setText(QStringLiteral("银币"));
    w->CmdSave->click();
    EXPECT_EQ(boxes.lastText(), kSaved);
    // A successful save clears the price box along with the others.
    EXPECT_TRUE(w->TxtBillRate->text().isEmpty());
    expect("after save", {false, locked});
    ASSERT_TRUE(selectCode(*w, QStringLiteral("2001")));
    w->CmdEdit->click();
    expect("edit", {true, locked});
    w->TxtBillRate->setText(QStringLiteral("0"));
    w->CmdSave->click();
    expect("refused price", {true, kRefusedColour});
    w->TxtBillRate->setText(QStringLiteral("2"));
    // After a refused price is changed, the box shows the ordinary background from the application
    // palette, not the locked colour.
    expect("price changed", {true, QApplication::palette(w->TxtBillRate).color(QPalette::Active, QPalette::Base)});
}

} // namespace
} // namespace pellory::test
