// The two loan lists, driven headless: columns and the 全部记录 filter, the
// delete with its refusal, the pay-back button, the menu items, and the road
// a new user takes from a first loan to a settled one.
#include "core/test_mdimain_fixture.h"
#include "debts/DebtMenus.h"
#include "debts/FrmDebt.h"
#include "debts/FrmDebtDDDtl.h"
#include "debts/FrmDebtDDtl.h"
#include "debts/FrmDebtDtl.h"
#include "debts_window_fixture.h"
#include "platform/FlexGrid.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <memory>

namespace pellory::test {
namespace {

using namespace debts;

// A repayment list that has finished loading with this total repaid.
ModalSteps::Ready repaid(const char* total)
{
    return [total](QWidget* m) { return static_cast<FrmDebtDDtl*>(m)->LblSum->text() == QString::fromUtf8(total); };
}

class LoanListTest : public DebtWindowTest {
protected:
    // Builds the list for one kind and loads it straight away, so the grid is already filled when
    // the caller gets it. The caller owns the window through the unique_ptr.
    std::unique_ptr<FrmDebt> list(DebtKind kind)
    {
        auto w = std::make_unique<FrmDebt>(kind);
        w->Form_Load();
        return w;
    }
};

TEST_F(LoanListTest, EachKindListsItsOpenLoansAndAllOfThemWithTheBoxTicked)
{
    const struct {
        DebtKind kind;
        const char* name;
        const char* caption;
        const char* personHead;
        const char* billNoHead;
        const char* payBack;
    } cases[] = {
        {DebtKind::Borrowed, "FrmDebt", "债务管理", "债权人", "BillNo", "清还债务"},
        {DebtKind::Lent, "FrmDbt", "债权管理", "债务人", "BillNO", "归还债权"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The open loan of 1000 is only partly repaid (250), so it stays listed. The settled loan
        // of 300.30 is repaid to the cent by 100.10 + 200.20, which is what should drop it from
        // the open list.
        const qint32 open = AddLoan(c.kind, loan(1000, kCash));
        const qint32 settled = AddLoan(c.kind, loan(300.30, kCash));
        AddRepayment(c.kind, settled, repay(100.10, kBank));
        AddRepayment(c.kind, settled, repay(200.20, kBank));
        AddRepayment(c.kind, open, repay(250, kBank));

        auto w = list(c.kind);
        EXPECT_EQ(w->objectName(), QLatin1String(c.name));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->LblTitle->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->CmdPayBack->text(), QString::fromUtf8(c.payBack));
        EXPECT_EQ(w->GrdData->TextMatrix(0, FrmDebt::ColPerson), QString::fromUtf8(c.personHead));
        EXPECT_EQ(w->GrdData->TextMatrix(0, FrmDebt::ColBillNo), QString::fromUtf8(c.billNoHead));
        // The bill-number column has a heading but a width of 0, so it is present in the grid
        // without being visible.
        EXPECT_EQ(w->GrdData->ColWidth(FrmDebt::ColBillNo), 0);
        // Two rows are one heading row plus the open loan. The settled 300.30 loan is filtered out
        // while the box is unticked.
        ASSERT_EQ(w->GrdData->Rows(), 2);
        QStringList row;
        for (int col = 1; col <= 8; ++col)
            row << w->GrdData->TextMatrix(1, col).trimmed();
        // The first column shows the loan's id with two decimals, and the repaid column sums only
        // this loan's single 250 repayment.
        EXPECT_EQ(row, (QStringList{QStringLiteral("%1.00").arg(open), "张三", "2026-03-01", "1000.00", "人民币", "250.00",
                                    "2001", "买车"}));
        EXPECT_EQ(w->GrdData->Row(), 1);

        // Ticking the box reloads on its own, with no refresh click. The settled loan returns,
        // giving heading + 2 loans = 3 rows.
        w->ChkAll->setChecked(true);
        EXPECT_EQ(w->GrdData->Rows(), 3) << "the settled loan comes back";
        w->CmdRefresh->click();
        EXPECT_EQ(w->GrdData->Rows(), 3) << "a refresh keeps the box as it is";
        // A fresh Form_Load unticks the box again, so the filter is back to open loans only.
        w->Form_Load();
        EXPECT_FALSE(w->ChkAll->isChecked());
        EXPECT_EQ(w->GrdData->Rows(), 2);
    }
}

TEST_F(LoanListTest, DeleteAsksRefusesALoanWithRepaymentsAndGivesTheAmountBack)
{
    auto w = list(DebtKind::Borrowed);
    // With only the heading row in the grid, no loan is selected. Delete stops at this message
    // before asking anything.
    w->CmdDelete->click();
    EXPECT_EQ(boxes.lastText(), "请选择一个记录!");

    const qint32 sid = AddLoan(DebtKind::Borrowed, loan(1000, kCash));
    const qint32 sdid = AddRepayment(DebtKind::Borrowed, sid, repay(300, kBank));
    w->Form_Load();
    const QString before = snapshot();
    // The confirmation is answered No, so the snapshot compared below must be identical: declining
    // writes nothing.
    boxes.answer(mb::No);
    w->CmdDelete->click();
    EXPECT_EQ(boxes.boxes.back().text, "确定要删除当前记录吗?");
    EXPECT_EQ(snapshot(), before);

    // This time the confirmation does not stop the delete, but the loan still has a repayment. The
    // delete is refused with a text naming the borrowed kind's repayment list, and again nothing
    // is written.
    w->CmdDelete->click();
    EXPECT_EQ(boxes.lastText(), "请先删除该债务的清还债务记录，\n即删除<清还债务>里面的记录！");
    EXPECT_EQ(snapshot(), before);

    DeleteRepayment(DebtKind::Borrowed, sdid);
    // With the repayment gone, the delete goes through. The 1000 that the borrow had put into cash
    // is taken back out (-1000), and the grid is left with its heading only.
    const auto balancesBefore = balances();
    w->CmdDelete->click();
    EXPECT_EQ(deltasSince(balancesBefore), (Deltas{{kCash, -1000}}));
    EXPECT_EQ(w->GrdData->Rows(), 1);
}

TEST_F(LoanListTest, TheLentRefusalNamesItsOwnRecords)
{
    const qint32 sid = AddLoan(DebtKind::Lent, loan(1000, kCash));
    AddRepayment(DebtKind::Lent, sid, repay(300, kBank));
    auto w = list(DebtKind::Lent);
    w->CmdDelete->click();
    EXPECT_EQ(boxes.lastText(), "请先删除该债权的归还债权记录，\n即删除<归还债权>里面的记录！");
}

TEST_F(LoanListTest, PayBackHandsTheSelectedLoanToItsRepaymentList)
{
    auto w = list(DebtKind::Lent);
    w->CmdPayBack->click();
    // An empty list gives both buttons nothing to act on. The check is that neither one raises any
    // message box.
    w->CmdEdit->click();   // nothing listed: both do nothing
    EXPECT_TRUE(boxes.boxes.empty());

    const qint32 sid = AddLoan(DebtKind::Lent, loan(200, kDollar, "2002"));
    w->Form_Load();
    ModalSteps steps;
    // FrmDRbtDDtl is the lent kind's repayment list. The steps run in order: the list receives the
    // selected loan's id, amount and bill; its add opens the repayment window; the list comes back
    // and, once its total reads 200.00元, is closed.
    steps.then("FrmDRbtDDtl", [sid](QWidget* m) {
             auto* r = static_cast<FrmDebtDDtl*>(m);
             EXPECT_EQ(r->DebtID, sid);
             EXPECT_DOUBLE_EQ(r->DebtSum, 200);
             EXPECT_EQ(r->DebtBill, "2002");
             r->CmdAddnew->click();
         })
        .then("FrmDRbtDDDtl", [](QWidget* m) {
            auto* r = static_cast<FrmDebtDDDtl*>(m);
            // The loan is in the bill that maps to the dollar account, so the repayment window
            // preselects 美元户 without any pick.
            EXPECT_EQ(r->CboAct->currentText(), "美元户");
            r->TxtMsum->setText(QStringLiteral("200"));
            r->CmdOk->click();
        })
        .then("FrmDRbtDDtl", [](QWidget* m) { static_cast<FrmDebtDDtl*>(m)->CmdExit->click(); }, repaid("200.00元"));
    w->CmdPayBack->click();
    // Repaying the full 200 settles the loan. When the repayment list closes, the loan list
    // reloads and only its heading row is left.
    EXPECT_EQ(w->GrdData->Rows(), 1) << "the loan is repaid and the list reloaded";
}

TEST_F(LoanListTest, EnterOnALoanChangesItAsTheDoubleClickDoes)
{
    const qint32 sid = AddLoan(DebtKind::Borrowed, loan(1000, kCash));
    auto w = list(DebtKind::Borrowed);
    {
        ModalSteps steps;
        steps.then("FrmDebtDtl", [sid](QWidget* m) {
            auto* d = static_cast<FrmDebtDtl*>(m);
            // Return on the grid opens the shared loan window in mode 1, the mode these tests use
            // for changing an existing loan, with that loan's id already set.
            EXPECT_EQ(d->EditMode, 1);
            EXPECT_EQ(d->DebtID, sid);
            EXPECT_EQ(d->TxtMsum->text(), "1000.00");
            d->TxtMsum->setText(QStringLiteral("900"));
            d->CmdOk->click();
        });
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w->GrdData, &enter);
    }
    // After the save, the list reloads and shows the changed amount in place of 1000.00.
    EXPECT_EQ(w->GrdData->TextMatrix(1, FrmDebt::ColAmount).trimmed(), "900.00");
    {
        ModalSteps steps;
        steps.then("FrmDebtDtl", [](QWidget* m) { static_cast<FrmDebtDtl*>(m)->CmdExit->click(); });
        // The signal is emitted directly with row 1. This is the same path a double click on the
        // first loan takes.
        emit w->GrdData->DblClick(1);
    }
    // Exit without saving leaves SaveOK false on the per-kind shared window that Default returns.
    EXPECT_FALSE(FrmDebtDtl::Default(DebtKind::Borrowed).SaveOK);
}

TEST_F(LoanListTest, ANewUserBorrowsLendsRepaysAndDeletes)
{
    auto debts = list(DebtKind::Borrowed);
    // Borrow 1000 into the cash account.
    {
        ModalSteps steps;
        steps.then("FrmDebtDtl", [](QWidget* m) {
            auto* w = static_cast<FrmDebtDtl*>(m);
            w->TxtPerson->setText(QStringLiteral("王五"));
            w->TxtMsum->setText(QStringLiteral("1000"));
            w->CmdOk->click();
        });
        debts->CmdAddnew->click();
    }
    // The heading plus the one new loan. ASSERT stops the test here, because later steps address
    // row 1.
    ASSERT_EQ(debts->GrdData->Rows(), 2);
    // Repay 300 and 200 from the bank account, same currency.
    {
        ModalSteps steps;
        // totals[n++] is evaluated while the steps are being built, not when they run. The first
        // list opening waits for 0.00元 and the second for 300.00元.
        const char* totals[] = {"0.00元", "300.00元"};
        int n = 0;
        for (const char* amount : {"300", "200"}) {
            steps.then("FrmDebtDDtl", [](QWidget* m) { static_cast<FrmDebtDDtl*>(m)->CmdAddnew->click(); }, repaid(totals[n++]))
                .then("FrmDebtDDDtl", [amount](QWidget* m) {
                    auto* w = static_cast<FrmDebtDDDtl*>(m);
                    // The bank account is chosen explicitly, so both repayments leave 工行 instead
                    // of the default 现金.
                    w->CboAct->setCurrentIndex(w->CboAct->findText(QStringLiteral("工行")));
                    w->TxtMsum->setText(QLatin1String(amount));
                    w->CmdOk->click();
                });
        }
        steps.then("FrmDebtDDtl", [](QWidget* m) {
            auto* w = static_cast<FrmDebtDDtl*>(m);
            EXPECT_EQ(w->LblSum->text(), "500.00元");
            EXPECT_EQ(w->LblRemain->text(), "500.00元");
            // And delete the 200 again.
            w->GrdData->setRow(2);
            w->CmdDelete->click();
            EXPECT_EQ(w->LblRemain->text(), "700.00元");
            w->CmdExit->click();
        }, repaid("500.00元"));
        debts->CmdPayBack->click();
    }
    // Only the 300 repayment remains after the 200 was deleted.
    EXPECT_EQ(debts->GrdData->TextMatrix(1, FrmDebt::ColRepaid).trimmed(), "300.00");
    // Every account starts at 1000. Cash is 1000 + 1000 borrowed = 2000, and the bank is 1000 -
    // 300 - 200 + 200 = 700.
    EXPECT_EQ(balances(), (std::map<int, double>{{kCash, 2000}, {kBank, 700}, {kDollar, 1000}, {kOther, 1000}}));

    // Lend 300.30 and collect it back in two parts: settled.
    auto credits = list(DebtKind::Lent);
    {
        ModalSteps steps;
        steps.then("FrmDRbtDtl", [](QWidget* m) {
            auto* w = static_cast<FrmDebtDtl*>(m);
            w->TxtPerson->setText(QStringLiteral("赵六"));
            w->TxtMsum->setText(QStringLiteral("300.30"));
            w->CmdOk->click();
        });
        credits->CmdAddnew->click();
    }
    {
        ModalSteps steps;
        const char* totals[] = {"0.00元", "100.10元"};
        int n = 0;
        for (const char* amount : {"100.10", "200.20"}) {
            // Same build-time indexing as above: the lent repayment list waits for 0.00元 and then
            // for 100.10元 before each add.
            steps.then("FrmDRbtDDtl", [](QWidget* m) { static_cast<FrmDebtDDtl*>(m)->CmdAddnew->click(); }, repaid(totals[n++]))
                .then("FrmDRbtDDDtl", [amount](QWidget* m) {
                    auto* w = static_cast<FrmDebtDDDtl*>(m);
                    // No account is picked here, so both collections go into the preselected
                    // account. Cash therefore ends where it started: 2000 - 300.30 + 100.10 +
                    // 200.20 = 2000.
                    w->TxtMsum->setText(QLatin1String(amount));
                    w->CmdOk->click();
                });
        }
        steps.then("FrmDRbtDDtl", [](QWidget* m) {
            auto* w = static_cast<FrmDebtDDtl*>(m);
            EXPECT_EQ(w->LblRemain->text(), "0.00元");
            w->CmdExit->click();
        }, repaid("300.30元"));
        credits->CmdPayBack->click();
    }
    EXPECT_EQ(credits->GrdData->Rows(), 1) << "settled, so it leaves the open list";
    credits->ChkAll->setChecked(true);
    EXPECT_EQ(credits->GrdData->Rows(), 2);
    EXPECT_DOUBLE_EQ(balances().at(kCash), 2000);
    // A loan repaid to the cent leaves no row of its kind in VDebtRemain. The lent kind is stored
    // with BType '债权'.
    EXPECT_EQ(env->scalar("select count(*) from VDebtRemain where BType='债权'"), "0");

    // Delete the borrowed loan once its repayment is gone.
    {
        ModalSteps steps;
        steps.then("FrmDebtDDtl", [](QWidget* m) {
            auto* w = static_cast<FrmDebtDDtl*>(m);
            // Deletes the current repayment, the only one left (300), which returns that 300 to
            // the bank.
            w->CmdDelete->click();
            w->CmdExit->click();
        });
        debts->CmdPayBack->click();
    }
    // With no repayment left, the loan delete is not refused. It removes the 1000 from cash, so
    // every account is back to its starting 1000.
    debts->CmdDelete->click();
    EXPECT_EQ(debts->GrdData->Rows(), 1);
    EXPECT_EQ(balances(), (std::map<int, double>{{kCash, 1000}, {kBank, 1000}, {kDollar, 1000}, {kOther, 1000}}));
}

class DebtMenuTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // WireMenus runs before the base SetUp. The test below checks that each of the four debt
        // items ends up wired on the main window.
        debts::WireMenus();
        MainWindowTest::SetUp();
        // The animation wait is replaced with a no-op so opening windows does not pause. TearDown
        // sets it back to nullptr because MainCls() outlives this fixture.
        MainCls().AnimationSleep = [](int) {};
    }
    void TearDown() override
    {
        MainCls().AnimationSleep = nullptr;
        MainWindowTest::TearDown();
    }
};

TEST_F(DebtMenuTest, ListsOpenOnceEachAndTheWizardItemsAddALoan)
{
    for (const char* name : {"menuDebt", "menuDbt", "menuWDebt", "menuWDbt"}) {
        ASSERT_NE(item(name), nullptr) << name;
        EXPECT_TRUE(main->IsWired(item(name))) << name;
    }
    addUser(QStringLiteral("ALICE"), QStringLiteral("pw"), QStringLiteral("0002"));
    signIn(QStringLiteral("ALICE"), QStringLiteral("pw"));
    // A zero-balance account for ALICE, in bill 2001, so the wizard has one account to pay the
    // loan out of.
    env->exec("insert into AccountInfo (ID,AName,Bill,Msum,UserID) values (70,'钱包','2001',0,'ALICE')");

    item("menuDebt")->trigger();
    // Triggering the same list item a second time does not open another window. Two debt items
    // give 2 open FrmDebt windows, not 3.
    item("menuDebt")->trigger();
    item("menuDbt")->trigger();
    EXPECT_EQ(open<FrmDebt>(), 2);

    ModalSteps steps;
    steps.then("FrmDRbtDtl", [](QWidget* m) {
        auto* w = static_cast<FrmDebtDtl*>(m);
        EXPECT_EQ(w->windowTitle(), "新增一条债权记录");
        w->TxtPerson->setText(QStringLiteral("张三"));
        w->TxtMsum->setText(QStringLiteral("50"));
        w->CmdOk->click();
    });
    item("menuWDbt")->trigger();
    // Lending 50 out of a zero balance drives the account to -50. The save does not refuse an
    // account going negative.
    EXPECT_EQ(env->scalar("select Msum from AccountInfo where ID=70"), "-50");
    EXPECT_EQ(env->scalar("select UserID||BTYPE from Debt"), "ALICE0");
}

} // namespace
} // namespace pellory::test
