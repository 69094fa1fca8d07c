// The income and expense wizards: what each offers, and how they hand the
// choice to the record window and close once it saved.
#include "ledger/FrmWizardInOut.h"
#include "ledger/LedgerMenus.h"
#include "test_detail_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>

namespace pellory::test {
namespace {

using InOutWizardTest = LedgerWindowTest;

// Checks the two wizards that one FrmWizardInOut class builds by kind, and how each hands its
// choice to the FrmEODtl record window. The first test marks one account and two items deleted. It
// then expects each kind to list only the live accounts and only items whose keyed text starts
// with its group code, with the first entries preselected and today's date set. The second test
// drives the record window through ModalSteps: a cancelled record leaves the wizard open with its
// choice, and a saved one deletes the wizard. The third empties both lists and expects the record
// window to open with empty presets.
TEST_F(InOutWizardTest, TheTwinsOfferTheirOwnItemsAndTheUsersLiveAccounts)
{
    // A RecStatus of 'D' hides a row, so account 2 and items 8002 and 9002 must be missing from
    // the lists checked below.
    env->exec("update AccountInfo set RecStatus='D' where ID=2");
    env->exec("update act set RecStatus='D' where acode in ('8002','9002')");
    struct Case {
        RecordKind kind;
        const char* name;
        const char* caption;
        const char* heading;
        const char* firstStep;
        const char* itemGroup;
        int items;
    };
    // Item 8002 falls in group 80 and 9002 in group 90, so each expected count is what remains of
    // its group after one item was marked deleted.
    const Case cases[] = {
        {RecordKind::Entry, "FrmWizard_entry", "账户收入向导", "账户收入", "1.请选择发生资金收入的账户", "80", 11},
        {RecordKind::Out, "FrmWizard_Out", "账户支出信息", "账户支出", "1.请选择发生资金支出的账户", "90", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrmWizardInOut w(c.kind);
        w.Form_Load();
        EXPECT_EQ(w.objectName(), c.name);
        EXPECT_EQ(w.windowTitle(), c.caption);
        EXPECT_EQ(w.FraA->title(), c.heading);
        EXPECT_EQ(w.LblA->text(), c.firstStep);
        // ID 2 is absent because it was marked deleted above, leaving keys 1, 3 and 4 in key
        // order.
        EXPECT_EQ(keyedEntries(w.CboActName, w.LstActName), (QStringList{"1=现金", "3=金币户", "4=农行"}));
        EXPECT_EQ(w.CboActName->currentIndex(), 0);
        const QStringList items = keyedEntries(w.CboItem, w.LstItem);
        EXPECT_EQ(items.size(), c.items);
        for (const QString& item : items)
            EXPECT_TRUE(item.startsWith(c.itemGroup)) << item.toStdString();
        EXPECT_EQ(w.CboItem->currentIndex(), 0);
        EXPECT_EQ(w.DTPicker->date(), QDate::currentDate());
    }
}

TEST_F(InOutWizardTest, CancelledRecordKeepsTheWizardOpenASavedOneClosesIt)
{
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    // The QPointer turns null once the wizard is destroyed, and the later checks read it to tell
    // an open wizard from a closed one.
    QPointer<FrmWizardInOut> w = ledger::ShowWizardOut(&area);
    w->CboActName->setCurrentIndex(w->CboActName->findText("农行"));
    w->CboItem->setCurrentIndex(w->CboItem->findText("交通"));

    // The record window must arrive as a new outgoing record that carries the wizard's item code
    // and both chosen texts; it is then closed without saving.
    ModalSteps cancel;
    cancel.then("FrmEODtl", [](QWidget* modal) {
        auto& r = static_cast<FrmEODtl&>(*modal);
        EXPECT_EQ(r.EditMode, 0);
        EXPECT_EQ(r.InOutKind, "OUT");
        EXPECT_EQ(r.ClassCode, "9003");
        EXPECT_EQ(r.CboType->currentText(), "交通");
        EXPECT_EQ(r.CboActName->currentText(), "农行");
        r.CmdExit->click();
    });
    w->CmdOk->click();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->CboItem->currentText(), "交通");

    const auto before = balances();
    ModalSteps save;
    save.then("FrmEODtl", [](QWidget* modal) {
        auto& r = static_cast<FrmEODtl&>(*modal);
        r.TxtMsum->setText("18");
        r.CmdOk->click();
    });
    w->CmdOk->click();
    // The wizard's deletion is deferred, so deferred-delete events must run before the QPointer
    // reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    // An outgoing record of 18 lowers the chosen account's balance by 18 and leaves every other
    // balance unchanged.
    EXPECT_EQ(deltasSince(before), (Deltas{{kFarm, -18}}));
    EXPECT_EQ(env->scalar("select ClassID from Tbl_InExData"), "9003");
}

TEST_F(InOutWizardTest, WithNothingToChooseTheRecordWindowOpensWithoutPresets)
{
    // With every account and every group-80 item marked deleted, both combos are empty and their
    // currentIndex is -1.
    env->exec("update AccountInfo set RecStatus='D'");
    env->exec("update act set RecStatus='D' where acode like '80%'");
    QPointer<FrmWizardInOut> w = ledger::ShowWizardEntry();
    EXPECT_EQ(w->CboActName->currentIndex(), -1);
    EXPECT_EQ(w->CboItem->currentIndex(), -1);
    ModalSteps script;
    script.then("FrmEODtl", [](QWidget* modal) {
        auto& r = static_cast<FrmEODtl&>(*modal);
        EXPECT_EQ(r.ClassCode, "");
        EXPECT_EQ(r.AccountName, "");
        r.CmdExit->click();
    });
    // OK still opens the record window, with an empty class code and account name; closing it
    // keeps the wizard open, and the wizard is then dismissed with its own exit button.
    w->CmdOk->click();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    w->CmdExit->click();
}

} // namespace
} // namespace pellory::test
