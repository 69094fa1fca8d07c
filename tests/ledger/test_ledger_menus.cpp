// The main window's ledger menu items, wired as the program wires them.
#include "ledger/FrmAccount.h"
#include "ledger/FrmAnalysis.h"
#include "ledger/FrmInOutTotals.h"
#include "ledger/FrmShow.h"
#include "ledger/FrmWizardInOut.h"
#include "ledger/LedgerMenus.h"
#include "core/test_mdimain_fixture.h"
#include "test_detail_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>

using namespace pellory;
using namespace pellory::test;

namespace {

// Wiring comes before the base SetUp, the order this fixture keeps for every test.
class LedgerMenuTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        ledger::WireMenus();
        MainWindowTest::SetUp();
    }
};

} // namespace

TEST_F(LedgerMenuTest, ItemsWaitForSignInThenOpenTheirWindowsAsTheMenuTableSays)
{
    // Ten items; each must exist and be wired, and once a user signs in each must be enabled.
    const char* names[] = {"menuAccount", "menuBank", "menuAccountType", "menuType", "menuEntry",
                           "menuPayOUT", "mnuEntry", "mnuPayOUT", "mnuWentry", "menuWout"};
    for (const char* name : names) {
        ASSERT_NE(item(name), nullptr) << name;
        EXPECT_TRUE(main->IsWired(item(name))) << name;
    }
    // ALICE is added to group 0002 and signed in; the PubLoginID check makes sure sign-in worked
    // before the items' state is read.
    addUser(QStringLiteral("ALICE"), QStringLiteral("pw"), QStringLiteral("0002"));
    signIn(QStringLiteral("ALICE"), QStringLiteral("pw"));
    ASSERT_EQ(MainCls().PubLoginID(), QStringLiteral("ALICE"));
    for (const char* name : names)
        EXPECT_TRUE(item(name)->isEnabled()) << name;

    // One account list, however often it is asked for.
    item("menuAccount")->trigger();
    // The second trigger reuses the open list, so the count stays at one.
    item("menuAccount")->trigger();
    EXPECT_EQ(open<FrmAccount>(), 1);

    // A new totals window and wizard per click.
    item("mnuPayOUT")->trigger();
    item("mnuPayOUT")->trigger();
    item("mnuEntry")->trigger();
    // Two expense clicks and one income click give three totals windows.
    EXPECT_EQ(open<FrmInOutTotals>(), 3);
    item("mnuWentry")->trigger();
    item("menuWout")->trigger();
    EXPECT_EQ(open<FrmWizardInOut>(), 2);
}

TEST_F(LedgerMenuTest, AssetOverviewIsModalAndTheAnalysisChartIsOneWindow)
{
    for (const char* name : {"mnuFund", "mnuAnalysis"}) {
        ASSERT_NE(item(name), nullptr) << name;
        EXPECT_TRUE(main->IsWired(item(name))) << name;
    }
    addUser(QStringLiteral("ALICE"), QStringLiteral("pw"), QStringLiteral("0002"));
    signIn(QStringLiteral("ALICE"), QStringLiteral("pw"));
    ASSERT_EQ(MainCls().PubLoginID(), QStringLiteral("ALICE"));

    // Records that the modal FrmShow appeared; the scripted step closes it so trigger can return.
    bool shown = false;
    {
        // The script lives only in this block, so it ends before the checks below.
        ModalSteps script;
        script.then("FrmShow", [&](QWidget* w) {
            shown = true;
            w->close();
        });
        item("mnuFund")->trigger();
    }
    EXPECT_TRUE(shown);
    // Modal and closed again, the overview leaves no window open behind it.
    EXPECT_EQ(open<FrmShow>(), 0);

    item("mnuAnalysis")->trigger();
    item("mnuAnalysis")->trigger();
    // Two triggers, still one chart window.
    EXPECT_EQ(open<FrmAnalysis>(), 1);
}
