// The repayment window and the repayment list of one loan, driven headless:
// the accounts offered, the currency check, the save checks, the two totals,
// and adding, changing and deleting repayments from the list.
#include "core/FormHelpers.h"
#include "debts/FrmDebt.h"
#include "debts/FrmDebtDDDtl.h"
#include "debts/FrmDebtDDtl.h"
#include "debts_window_fixture.h"
#include "platform/FlexGrid.h"

#include <QAccessible>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace pellory::test {
namespace {

using namespace debts;

class RepaymentTest : public DebtWindowTest {
protected:
    // All four fields are set before show(). Unlike list(), no Form_Load is called, and the tests
    // read the loaded values as soon as the window returns.
    std::unique_ptr<FrmDebtDDDtl> window(DebtKind kind, qint32 sid, qint32 editMode = 0, qint32 sdid = 0,
                                         const char* bill = "2001")
    {
        auto w = std::make_unique<FrmDebtDDDtl>(kind);
        w->EditMode = editMode;
        w->RepayID = sdid;
        w->DebtID = sid;
        w->DebtBill = QLatin1String(bill);
        w->show();
        return w;
    }

    // DebtSum is handed in by the caller and not read from the database. The owed total is
    // computed from it.
    std::unique_ptr<FrmDebtDDtl> list(DebtKind kind, qint32 sid, double sum, const char* bill = "2001")
    {
        auto w = std::make_unique<FrmDebtDDtl>(kind);
        w->DebtID = sid;
        w->DebtSum = sum;
        w->DebtBill = QLatin1String(bill);
        w->Form_Load();
        return w;
    }
};

TEST_F(RepaymentTest, TheWindowOffersTheLoansCurrencyAndProposesTheSignedInUser)
{
    const struct {
        DebtKind kind;
        const char* name;
        const char* caption;
        const char* account;
        const char* person;
        const char* refusal;
    } cases[] = {
        {DebtKind::Borrowed, "FrmDebtDDDtl", "债务清还明细", "归入账户", "归还人", "请选择归入账户！"},
        {DebtKind::Lent, "FrmDRbtDDDtl", "债权归还明细", "收入账户", "收款人", "请选择收入账户！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 sid = AddLoan(c.kind, loan(1000, kCash));
        auto w = window(c.kind, sid);
        EXPECT_EQ(w->objectName(), QLatin1String(c.name));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->CboAct->accessibleName(), QString::fromUtf8(c.account));
        EXPECT_EQ(w->LblPerson->text(), QString::fromUtf8(c.person));
        EXPECT_EQ(w->CboAct->count(), 2);
        EXPECT_EQ(w->CboAct->currentText(), "现金");
        // A new repayment proposes 管理员 as the person, while the amount starts at 0 and the date at
        // today.
        EXPECT_EQ(w->TxtPerson->text(), "管理员");
        EXPECT_EQ(w->TxtMsum->text(), "0");
        EXPECT_EQ(w->DTBdate->date(), QDate::currentDate());

        // A loan in a currency without an account of the user.
        auto euro = window(c.kind, sid, 0, 0, "2003");
        EXPECT_EQ(euro->CboAct->count(), 0);
        euro->TxtMsum->setText(QStringLiteral("5"));
        euro->CmdOk->click();
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.refusal));
        EXPECT_EQ(BoxColour(euro->CboAct), kRefusedColour);
    }
}

TEST_F(RepaymentTest, SavesAreCheckedForAmountAndCurrencyThenMoveTheAccount)
{
    const qint32 sid = AddLoan(DebtKind::Borrowed, loan(1000, kCash));
    auto w = window(DebtKind::Borrowed, sid);
    const QString before = snapshot();
    // Each amount is refused: zero, negative, exponent form, empty, and more than two decimals.
    // The same window and the same message are expected every time.
    for (const char* amount : {"0", "-500", "1e3", "", "0.125", "12.345"}) {
        SCOPED_TRACE(amount);
        w->TxtMsum->setText(QLatin1String(amount));
        w->CmdOk->click();
        EXPECT_EQ(boxes.lastText(), "请输入发生金额！");
        EXPECT_EQ(BoxColour(w->TxtMsum), kRefusedColour);
    }
    // The account changed its currency after the window listed it.
    env->exec("update AccountInfo set Bill='2002' where ID=1");
    w->TxtMsum->setText(QStringLiteral("300"));
    w->CmdOk->click();
    EXPECT_EQ(boxes.lastText(), "该账户对应的币种跟此债务的币种不一致！");
    EXPECT_FALSE(w->SaveOK);
    env->exec("update AccountInfo set Bill='2001' where ID=1");
    EXPECT_EQ(snapshot(), before);

    const auto balancesBefore = balances();
    // An empty person does not block the save. It is stored empty, as the blank RPerson field in
    // the row below shows.
    w->TxtPerson->clear();
    w->CmdOk->click();
    EXPECT_EQ(boxes.boxes.back().text, "保存成功！");
    EXPECT_EQ(boxes.boxes.back().title, "恭喜");
    EXPECT_TRUE(w->SaveOK);
    EXPECT_EQ(deltasSince(balancesBefore), (Deltas{{kCash, -300}}));
    // The borrowed kind's repayment is stored with EnOut 'O', and the sum keeps its numeric form
    // 300.0.
    EXPECT_EQ(env->scalar("select EnOut||'|'||RSum||'|'||RPerson||'|'||SID from DebtDtl"),
              QStringLiteral("O|300.0||%1").arg(sid));
}

TEST_F(RepaymentTest, AChangeStartsFromTheRepaymentAndAsksAgainForAnAccountGoneSince)
{
    const qint32 sid = AddLoan(DebtKind::Lent, loan(1000, kCash));
    const qint32 sdid = AddRepayment(DebtKind::Lent, sid, repay(300, kBank));
    auto w = window(DebtKind::Lent, sid, 1, sdid);
    EXPECT_EQ(w->TxtMsum->text(), "300.00");
    EXPECT_EQ(w->TxtPerson->text(), "李四");
    EXPECT_EQ(w->DTBdate->date(), QDate(2026, 4, 1));
    EXPECT_EQ(w->CboAct->currentText(), "工行");
    const auto before = balances();
    w->TxtMsum->setText(QStringLiteral("250"));
    w->CboAct->setCurrentIndex(w->CboAct->findText(QStringLiteral("现金")));
    w->CmdOk->click();
    EXPECT_TRUE(w->SaveOK);
    // The change takes the old 300 back out of the bank and puts the new 250 into cash.
    EXPECT_EQ(deltasSince(before), (Deltas{{kBank, -300}, {kCash, 250}}));

    // The cash account chosen by the change is now gone. Reopening the repayment finds no account
    // to preselect, and the save asks for one again.
    env->exec("update AccountInfo set RecStatus='D' where ID=1");
    auto again = window(DebtKind::Lent, sid, 1, sdid);
    EXPECT_EQ(again->CboAct->currentIndex(), -1);
    again->CmdOk->click();
    EXPECT_EQ(boxes.lastText(), "请选择收入账户！");
}

TEST_F(RepaymentTest, TheListShowsWhatIsRepaidAndWhatIsStillOwed)
{
    const struct {
        const char* name;
        double amount;
        std::vector<double> repayments;
        const char* repaid;
        const char* owed;
    } cases[] = {
        {"nothing repaid", 1000, {}, "0.00元", "1000.00元"},
        {"partly repaid", 1000, {300, 200}, "500.00元", "500.00元"},
        {"over-repaid", 1000, {1050}, "1050.00元", "-50.00元"},
        {"repaid to the cent", 300.30, {100.10, 200.20}, "300.30元", "0.00元"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 sid = AddLoan(DebtKind::Borrowed, loan(c.amount, kCash));
        for (const double r : c.repayments)
            AddRepayment(DebtKind::Borrowed, sid, repay(r, kBank));
        auto w = list(DebtKind::Borrowed, sid, c.amount);
        EXPECT_EQ(w->GrdData->Rows(), static_cast<int>(c.repayments.size()) + 1);
        EXPECT_EQ(w->LblSum->text(), QString::fromUtf8(c.repaid));
        EXPECT_EQ(w->LblRemain->text(), QString::fromUtf8(c.owed));
        // A screen reader hears each figure with its caption.
        const auto spoken = [](QWidget* label) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
            return a ? a->text(QAccessible::Name) : QString();
        };
        EXPECT_EQ(spoken(w->LblSum), QStringLiteral("清还总额 ") + QString::fromUtf8(c.repaid));
        EXPECT_EQ(spoken(w->LblRemain), QStringLiteral("尚欠总额 ") + QString::fromUtf8(c.owed));
    }
}

TEST_F(RepaymentTest, OlderFilesAmountsCountAtTheCentTheListShows)
{
    // A loan of three converted sums and repayments as an older file holds
    // them: binary tails, and one repayment without any status.
    env->exec(QStringLiteral("insert into Debt (SID,BTYPE,Person,Bdate,Bact,Msum,RecStatus,UserID,Bill) values "
                             "(77,'1','p','2024-01-01',%1,100/7.1*3,'','%2','2001')")
                  .arg(kCash)
                  .arg(MainCls().PubLoginID()));
    // Each of the first two repayments is 100/7.1 = 14.0845..., shown as 14.08. The third has no
    // status at all but still counts.
    env->exec(QStringLiteral("insert into DebtDtl (SID,EnOut,RAct,RDate,RSum,RecStatus,UserID) values "
                             "(77,'O',%1,'2024-02-01',100/7.1,'','%2'),(77,'O',%1,'2024-02-02',100/7.1,'','%2'),"
                             "(77,'O',%1,'2024-02-03',0.07,null,'%2')")
                  .arg(kBank)
                  .arg(MainCls().PubLoginID()));
    FrmDebt loans(DebtKind::Borrowed);
    loans.Form_Load();
    ASSERT_EQ(loans.GrdData->Rows(), 2);
    EXPECT_EQ(loans.GrdData->TextMatrix(1, FrmDebt::ColAmount), "42.25");
    // The repaid column adds the sums at the shown cents: 14.08 + 14.08 + 0.07 = 28.23. The raw
    // sums would add to 28.239 and round to 28.24.
    EXPECT_EQ(loans.GrdData->TextMatrix(1, FrmDebt::ColRepaid), "28.23");
    // The loan list hands on the amount as it shows it.
    auto w = list(DebtKind::Borrowed, 77, 42.25);
    ASSERT_EQ(w->GrdData->Rows(), 4);
    for (int r = 1; r < 4; ++r)
        EXPECT_EQ(w->GrdData->TextMatrix(r, FrmDebtDDtl::ColAmount), r < 3 ? "14.08" : "0.07");
    EXPECT_EQ(w->LblSum->text(), "28.23元");
    // What is owed is computed from the shown cents, 42.25 - 28.23 = 14.02. From raw values it
    // would be 14.01.
    EXPECT_EQ(w->LblRemain->text(), "14.02元");
    // Opened to be changed, the repayment shows the same cents.
    const qint32 first = env->scalar("select min(SDID) from DebtDtl where SID=77").toInt();
    const auto one = window(DebtKind::Borrowed, 77, 1, first);
    EXPECT_EQ(one->TxtMsum->text(), "14.08");
}

TEST_F(RepaymentTest, TheListKeepsRepaymentsIntoAccountsDeletedSince)
{
    const struct {
        DebtKind kind;
        const char* name;
        const char* caption;
        const char* accountHead;
        const char* personHead;
    } cases[] = {
        {DebtKind::Borrowed, "FrmDebtDDtl", "债务清还列表", "支出账户", "归还人"},
        {DebtKind::Lent, "FrmDRbtDDtl", "债权归还列表", "收入账户", "收款人"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case marked account 2 'D', so every account is made active again before
        // this case adds its loan.
        env->exec("update AccountInfo set RecStatus=NULL");
        const qint32 sid = AddLoan(c.kind, loan(1000, kCash));
        AddRepayment(c.kind, sid, repay(1000, kBank));
        env->exec("update AccountInfo set RecStatus='D' where ID=2");
        auto w = list(c.kind, sid, 1000);
        EXPECT_EQ(w->objectName(), QLatin1String(c.name));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->GrdData->TextMatrix(0, 4), QString::fromUtf8(c.accountHead));
        EXPECT_EQ(w->GrdData->TextMatrix(0, 5), QString::fromUtf8(c.personHead));
        // The repayment still shows 工行 by name, even though that account is marked 'D' by now.
        EXPECT_EQ(column(w->GrdData, 4), QStringList{"工行"});
        EXPECT_EQ(w->LblRemain->text(), "0.00元") << "the loan is repaid, and the list says so";
        EXPECT_EQ(w->GrdData->Row(), 1) << "the first repayment is current after a load";
    }
}

TEST_F(RepaymentTest, DeletingFromTheListGivesTheStoredAmountBack)
{
    const qint32 sid = AddLoan(DebtKind::Lent, loan(1000, kCash));
    AddRepayment(DebtKind::Lent, sid, repay(300, kBank));
    auto w = list(DebtKind::Lent, sid, 1000);

    const QString before = snapshot();
    // With No answered, nothing is written and SaveOK stays false. The box offers No as its
    // default button.
    boxes.answer(mb::No);
    w->CmdDelete->click();
    EXPECT_EQ(boxes.boxes.back().text, "确定要删除此条记录吗？");
    EXPECT_EQ(boxes.boxes.back().style & mb::DefaultButton2, mb::DefaultButton2);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(w->SaveOK);

    const auto balancesBefore = balances();
    w->CmdDelete->click();
    // The deleted repayment had put 300 into the bank, so removing it takes that 300 back out.
    EXPECT_EQ(deltasSince(balancesBefore), (Deltas{{kBank, -300}}));
    EXPECT_TRUE(w->SaveOK);
    EXPECT_EQ(w->GrdData->Rows(), 1);
    EXPECT_EQ(w->LblRemain->text(), "1000.00元");

    // With nothing listed, edit and delete do nothing.
    const std::size_t shown = boxes.boxes.size();
    // Only the heading row is left, so both buttons return without showing any box.
    w->CmdDelete->click();
    w->CmdEdit->click();
    EXPECT_EQ(boxes.boxes.size(), shown);
}

TEST_F(RepaymentTest, AddAndChangeFromTheListThroughTheRepaymentWindow)
{
    const qint32 sid = AddLoan(DebtKind::Borrowed, loan(1000, kCash));
    auto w = list(DebtKind::Borrowed, sid, 1000);
    {
        ModalSteps steps;
        steps.then("FrmDebtDDDtl", [](QWidget* m) {
            auto* r = static_cast<FrmDebtDDDtl*>(m);
            EXPECT_EQ(r->EditMode, 0);
            EXPECT_EQ(r->DebtBill, "2001");
            r->TxtMsum->setText(QStringLiteral("300"));
            r->CboAct->setCurrentIndex(r->CboAct->findText(QStringLiteral("工行")));
            r->CmdOk->click();
        });
        w->CmdAddnew->click();
    }
    EXPECT_TRUE(w->SaveOK);
    EXPECT_EQ(w->LblRemain->text(), "700.00元");
    {
        // The first repayment is current: the button acts on it without a click.
        ModalSteps steps;
        steps.then("FrmDebtDDDtl", [](QWidget* m) {
            auto* r = static_cast<FrmDebtDDDtl*>(m);
            EXPECT_EQ(r->EditMode, 1);
            r->TxtMsum->setText(QStringLiteral("450"));
            r->CmdOk->click();
        });
        w->CmdEdit->click();
    }
    EXPECT_EQ(w->LblSum->text(), "450.00元");
    // The bank starts at 1000. The first repayment takes 300 (700); the change returns that 300
    // and takes 450, leaving 550.
    EXPECT_EQ(env->scalar("select Msum from AccountInfo where ID=2"), "550");
}

} // namespace
} // namespace pellory::test
