// The window for one loan, driven headless: what each kind offers, the save
// checks (a pasted negative amount among them), what a save writes and says,
// and that the shared window starts every opening afresh.
#include "debts/FrmDebtDtl.h"
#include "core/FormHelpers.h"
#include "debts_window_fixture.h"
#include "support/InjectedFailure.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pellory::test {
namespace {

using namespace debts;

// Collects every entry of a combo box in order, so a test can compare the whole list of offered
// items at once.
QStringList items(const QComboBox* cbo)
{
    QStringList out;
    for (int i = 0; i < cbo->count(); ++i)
        out << cbo->itemText(i);
    return out;
}

class LoanWindowTest : public DebtWindowTest {
protected:
    // The loan windows are one shared instance per kind and outlive each test. Any that are still
    // visible are rejected here, so the next test does not find them open.
    void TearDown() override
    {
        for (const DebtKind kind : {DebtKind::Borrowed, DebtKind::Lent})
            if (FrmDebtDtl::Default(kind).isVisible())
                FrmDebtDtl::Default(kind).reject();
        DebtWindowTest::TearDown();
    }

    // Opens the shared window the way the loan list does.
    FrmDebtDtl& open(DebtKind kind, qint32 editMode, qint32 id = 0)
    {
        // EditMode and DebtID are set before Form_Load because the load reads them: mode 0 opens
        // an empty add, and mode 1 loads the loan with that id.
        FrmDebtDtl& w = FrmDebtDtl::Default(kind);
        w.EditMode = editMode;
        w.DebtID = id;
        w.Form_Load();
        w.show();
        return w;
    }

    void pick(QComboBox* cbo, const QString& text)
    {
        const int index = cbo->findText(text);
        // ASSERT in a void helper only ends the helper. The caller goes on and fails on whatever
        // it expected from the pick.
        ASSERT_GE(index, 0) << text.toStdString();
        cbo->setCurrentIndex(index);
    }
};

TEST_F(LoanWindowTest, EachKindShowsItsTextsAndOffersTheAccountsOfTheChosenCurrency)
{
    const struct {
        DebtKind kind;
        const char* name;
        const char* caption;
        const char* person;
        const char* account;
        const char* accountRefusal;
    } cases[] = {
        {DebtKind::Borrowed, "FrmDebtDtl", "债务登记", "债权人", "转入账户", "请选择转入账户！"},
        {DebtKind::Lent, "FrmDRbtDtl", "债权登记", "债务人", "支出账户", "请选择支出账户！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrmDebtDtl& w = open(c.kind, 0);
        EXPECT_EQ(w.objectName(), QLatin1String(c.name));
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w.LblPerson->text(), QString::fromUtf8(c.person));
        EXPECT_EQ(w.LblPerson->buddy(), w.TxtPerson);
        EXPECT_EQ(w.CboAct->accessibleName(), QString::fromUtf8(c.account));
        EXPECT_EQ(items(w.CboBill), (QStringList{"人民币", "美元", "欧元", "港币", "日元", "英镑"}));
        EXPECT_EQ(items(w.CboAct), (QStringList{"现金", "工行"})) << "the signed-in user's yuan accounts";
        EXPECT_EQ(w.TxtMsum->text(), "0");
        EXPECT_EQ(w.DTBdate->date(), QDate::currentDate());
        pick(w.CboBill, QStringLiteral("美元"));
        // Choosing 美元 narrows the accounts to the user's single dollar account and selects it.
        EXPECT_EQ(items(w.CboAct), QStringList{"美元户"});
        EXPECT_EQ(w.CboAct->currentIndex(), 0);

        pick(w.CboBill, QStringLiteral("欧元"));
        // The user has no euro account, so there is nothing to pick. The save below must be
        // refused on the account alone, since the amount and person are valid.
        EXPECT_EQ(w.CboAct->count(), 0);
        w.TxtMsum->setText(QStringLiteral("100"));
        w.TxtPerson->setText(QStringLiteral("张三"));
        const QString before = snapshot();
        w.CmdOk->click();
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.accountRefusal));
        EXPECT_EQ(BoxColour(w.CboAct), kRefusedColour);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(w.isVisible());
        w.CmdExit->click();
        EXPECT_FALSE(w.SaveOK);
    }
}

TEST_F(LoanWindowTest, AmountsAndPersonAreCheckedBeforeAnythingIsWritten)
{
    const struct {
        const char* amount;
        const char* person;
        const char* message;
        const char* refusedBox;
    } cases[] = {
        {"", "张三", "请输入发生金额！", "TxtMsum"},
        {"0", "张三", "请输入发生金额！", "TxtMsum"},
        {"-500", "张三", "请输入发生金额！", "TxtMsum"},   // pasted: the key filter never saw it
        {"12abc", "张三", "请输入发生金额！", "TxtMsum"},
        {"0.004", "张三", "请输入发生金额！", "TxtMsum"},
        {"0.125", "张三", "请输入发生金额！", "TxtMsum"},   // money has two decimals at most
        {"100", "   ", "请输入债务人！", "TxtPerson"},
    };
    // One shared lent window receives every case in turn. Each refusal must leave the single
    // snapshot taken before the loop untouched.
    FrmDebtDtl& w = open(DebtKind::Lent, 0);
    const QString before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        w.TxtMsum->setText(QString::fromUtf8(c.amount));
        w.TxtPerson->setText(QString::fromUtf8(c.person));
        w.CmdOk->click();
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(BoxColour(w.findChild<QWidget*>(QLatin1String(c.refusedBox))), kRefusedColour);
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(w.SaveOK);
    }

    const auto balancesBefore = balances();
    w.TxtMsum->setText(QStringLiteral("300.30"));
    w.TxtPerson->setText(QStringLiteral("O'Neil"));
    w.TxtReason->setText(QStringLiteral("学费"));
    w.CmdOk->click();
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, "保存成功！");
    EXPECT_EQ(boxes.boxes.back().title, "恭喜");
    // Only the bits selected by the mask are compared, so other style flags on the box do not
    // affect the check.
    EXPECT_EQ(boxes.boxes.back().style & 0x70, mb::Information);
    EXPECT_TRUE(w.SaveOK);
    EXPECT_FALSE(w.isVisible());
    // A lent loan takes its amount out of the preselected cash account.
    EXPECT_EQ(deltasSince(balancesBefore), (Deltas{{kCash, -300.30}}));
    // The stored Msum prints as 300.3 because it is a number, and bill 2001 is what the default
    // currency saves.
    EXPECT_EQ(env->scalar("select BTYPE||Person||Msum||Reason||Bill from Debt"), "0O'Neil300.3学费2001");
}

TEST_F(LoanWindowTest, AChangeStartsFromTheLoanAndMovesItsAccount)
{
    const qint32 sid = AddLoan(DebtKind::Borrowed, loan(1000, kCash));
    FrmDebtDtl& w = open(DebtKind::Borrowed, 1, sid);
    EXPECT_EQ(w.TxtMsum->text(), "1000.00");
    EXPECT_EQ(w.TxtPerson->text(), "张三");
    EXPECT_EQ(w.TxtReason->text(), "买车");
    EXPECT_EQ(w.DTBdate->date(), QDate(2026, 3, 1));
    EXPECT_EQ(w.CboAct->currentText(), "现金");
    EXPECT_FALSE(w.CboBill->isEnabled()) << "a borrowed loan keeps its currency";

    const auto before = balances();
    w.TxtMsum->setText(QStringLiteral("800"));
    pick(w.CboAct, QStringLiteral("工行"));
    w.CmdOk->click();
    EXPECT_TRUE(w.SaveOK);
    // A change first returns the old 1000 to cash and then applies the new 800 to the newly chosen
    // bank account. Cash moves by -1000, not by the 200 difference.
    EXPECT_EQ(deltasSince(before), (Deltas{{kCash, -1000}, {kBank, 800}}));
}

TEST_F(LoanWindowTest, ALentLoanChangesCurrencyOnlyWhileNothingIsRepaid)
{
    const qint32 free = AddLoan(DebtKind::Lent, loan(100, kCash));
    const qint32 repaid = AddLoan(DebtKind::Lent, loan(100, kCash));
    AddRepayment(DebtKind::Lent, repaid, repay(10, kBank));
    // A repayment that is added and then deleted at once must not count as a repayment on the free
    // loan.
    DeleteRepayment(DebtKind::Lent, AddRepayment(DebtKind::Lent, free, repay(10, kBank)));

    FrmDebtDtl& w = open(DebtKind::Lent, 1, repaid);
    EXPECT_FALSE(w.CboBill->isEnabled());
    w.CmdExit->click();

    open(DebtKind::Lent, 1, free);
    EXPECT_TRUE(w.CboBill->isEnabled()) << "a deleted repayment holds nothing";
    pick(w.CboBill, QStringLiteral("美元"));
    w.TxtMsum->setText(QStringLiteral("100"));
    w.CmdOk->click();
    EXPECT_TRUE(w.SaveOK);
    // The new currency pick is saved together with an account that matches it, both on the same
    // loan row.
    EXPECT_EQ(env->scalar(QStringLiteral("select Bill||'/'||Bact from Debt where SID=%1").arg(free)), "2002/3");
}

TEST_F(LoanWindowTest, TheSharedWindowStartsEveryAddFromItsLoadState)
{
    const qint32 sid = AddLoan(DebtKind::Borrowed, loan(1000, kBank));
    FrmDebtDtl& w = open(DebtKind::Borrowed, 1, sid);
    ASSERT_FALSE(w.CboBill->isEnabled());
    w.TxtPerson->setText(QString());
    w.CmdOk->click();
    ASSERT_EQ(BoxColour(w.TxtPerson), kRefusedColour);
    w.CmdExit->click();

    open(DebtKind::Borrowed, 0);
    EXPECT_TRUE(w.CboBill->isEnabled());
    EXPECT_EQ(w.CboBill->currentIndex(), 0);
    EXPECT_EQ(w.CboAct->currentText(), "现金");
    EXPECT_EQ(w.TxtPerson->text(), "");
    EXPECT_EQ(w.TxtMsum->text(), "0");
    EXPECT_EQ(w.TxtReason->text(), "");
    EXPECT_EQ(w.DTBdate->date(), QDate::currentDate());
    EXPECT_NE(BoxColour(w.TxtPerson), kRefusedColour);
}

TEST_F(LoanWindowTest, AnAccountNoLongerOfferedMustBeChosenAgain)
{
    const qint32 sid = AddLoan(DebtKind::Borrowed, loan(1000, kBank));
    // Marking the loan's own bank account 'D' removes it from the offered accounts, so the change
    // opens with nothing selected.
    env->exec("update AccountInfo set RecStatus='D' where ID=2");
    FrmDebtDtl& w = open(DebtKind::Borrowed, 1, sid);
    EXPECT_EQ(w.CboAct->currentIndex(), -1);
    const QString before = snapshot();
    w.CmdOk->click();
    EXPECT_EQ(boxes.lastText(), "请选择转入账户！");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(LoanWindowTest, ARefusedStatementShowsTheDatabasesTextAndNoSuccess)
{
    // The injected failure makes the balance update fail with this text, after the loan row itself
    // could already have been written.
    const InjectedFailure failure(*env, QStringLiteral("BEFORE UPDATE OF Msum ON AccountInfo"), QStringLiteral("disk on fire"));
    FrmDebtDtl& w = open(DebtKind::Borrowed, 0);
    w.TxtMsum->setText(QStringLiteral("1000"));
    w.TxtPerson->setText(QStringLiteral("张三"));
    w.CmdOk->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("disk on fire")));
    EXPECT_EQ(boxes.boxes[0].title, "错误");
    EXPECT_FALSE(w.SaveOK);
    EXPECT_TRUE(w.isVisible());
    // No Debt row remains, so the failed balance update did not leave a loan without its account
    // move.
    EXPECT_EQ(env->scalar("select count(*) from Debt"), "0");
}

} // namespace
} // namespace pellory::test
