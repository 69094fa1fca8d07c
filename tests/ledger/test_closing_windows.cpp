// A window closed while one of its own handlers still runs: its exit pressed
// while a box it opened is up (a screen reader presses through modality), or
// pressed twice. The handler goes on in a window that still exists, and the
// window goes once the handler is done. Run under AddressSanitizer too.
#include "ledger/FrmSUM.h"
#include "ledger/FrmWizardInOut.h"
#include "ledger/LedgerMenus.h"
#include "platform/MessageBox.h"
#include "platform/WindowLifetime.h"
#include "support/RealBoxes.h"
#include "test_detail_fixture.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace pellory::test {
namespace {

void flushWindows()
{
    ReleaseHeldWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ClosingWindowTest : public LedgerWindowTest {
protected:
    int records() { return env->scalar("select count(*) from Tbl_InExData").toInt(); }
};

TEST_F(ClosingWindowTest, TheWizardsExitPressedTwiceDuringTheSavedBoxEndsNothingButTheWizard)
{
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    QPointer<FrmWizardInOut> w = ledger::ShowWizardOut(&area);
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    w->CboActName->setCurrentIndex(w->CboActName->findText("农行"));
    w->CboItem->setCurrentIndex(w->CboItem->findText("交通"));
    const int before = records();

    RealBoxes boxes;
    bool pressed = false;
    ModalSteps steps;
    steps.then("FrmEODtl", [](QWidget* modal) {
        auto& r = static_cast<FrmEODtl&>(*modal);
        r.TxtMsum->setText("1.23");
        r.CmdOk->click();
    });
    steps.then(
        "",
        [&](QWidget* modal) {
            QPointer<QMessageBox> box = static_cast<QMessageBox*>(modal);
            // Once, then again after the first has landed, both while the box is up.
            pressThroughAccessibility(w->CmdExit);
            waitInThisLoop(250);
            ASSERT_TRUE(box && box->isVisible());
            EXPECT_TRUE(sub->isHidden()) << "the first press closes the wizard";
            pressThroughAccessibility(w->CmdExit);
            waitInThisLoop(250);
            pressed = true;
            ASSERT_TRUE(box);
            box->button(QMessageBox::Ok)->click();
        },
        [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; });
    w->CmdOk->click();
    EXPECT_TRUE(steps.done());
    EXPECT_TRUE(pressed);
    EXPECT_EQ(boxes.texts, QStringList{"保存成功！"});
    EXPECT_EQ(records(), before + 1);
    // The wizard stood until its handler was done; it goes now.
    ASSERT_TRUE(w);
    EXPECT_TRUE(sub->isHidden());
    flushWindows();
    EXPECT_FALSE(w);
    EXPECT_FALSE(sub);
    EXPECT_EQ(HeldWindowCount(), 0);
}

TEST_F(ClosingWindowTest, ExitPressedTwiceClosesOnce)
{
    QMdiArea area;
    area.show();
    for (const bool screenReader : {false, true}) {
        QPointer<FrmWizardInOut> w = ledger::ShowWizardEntry(&area);
        QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        if (screenReader) {
            pressThroughAccessibility(w->CmdExit);
            waitInThisLoop(200);
            pressThroughAccessibility(w->CmdExit);
            waitInThisLoop(200);
        } else {
            w->CmdExit->click();
            w->CmdExit->click();
        }
        flushWindows();
        EXPECT_FALSE(w) << screenReader;
        EXPECT_FALSE(sub) << screenReader;
    }
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

// The menu's one record list, closed while a box is up: the menu then opens
// a new list instead of bringing back the one that is going.
TEST_F(ClosingWindowTest, TheMenuOpensANewListWhenItsListClosedUnderABox)
{
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    QPointer<FrmSUM> first = ledger::ShowSum(&area);
    ASSERT_TRUE(first);
    EXPECT_EQ(ledger::ShowSum(&area), first.data());

    RealBoxes boxes;
    FrmSUM* second = nullptr;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_TRUE(modal);
        first->CmdExit->click();
        second = ledger::ShowSum(&area);
        static_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    MsgBox(QStringLiteral("一个框"));
    ASSERT_TRUE(second);
    EXPECT_NE(second, first.data());
    EXPECT_FALSE(placedWidget(second)->isHidden());
    flushWindows();
    EXPECT_FALSE(first);
    EXPECT_EQ(ledger::ShowSum(&area), second);
}

} // namespace
} // namespace pellory::test
