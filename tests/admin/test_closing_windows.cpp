// The user administration windows closed while a box of theirs is up: the
// group window's exit pressed (by a screen reader) during its delete
// question, and the password window's during its success box. What the user
// answered still happens, and the window goes once its handler is done.
#include "admin/frmGroup.h"
#include "admin/frmSysUserPSW.h"
#include "admin_fixture.h"
#include "core/ModMain.h"
#include "platform/FlexGrid.h"
#include "platform/WindowLifetime.h"
#include "support/ModalSteps.h"
#include "support/RealBoxes.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace pellory::test {
namespace {

class ClosingAdminWindowTest : public AdminTest {
protected:
    template <class W>
    W* opened()
    {
        QCoreApplication::processEvents();
        return main->mdiArea->findChild<W*>();
    }
    // Presses exit twice while the box is up, then answers it.
    static void pressExitTwiceThenAnswer(QWidget* modal, QAbstractButton* exit, QMessageBox::StandardButton answer)
    {
        QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(box);
        pressThroughAccessibility(exit);
        waitInThisLoop(250);
        pressThroughAccessibility(exit);
        waitInThisLoop(250);
        ASSERT_TRUE(box);
        box->button(answer)->click();
    }
};

TEST_F(ClosingAdminWindowTest, ExitDuringTheGroupDeleteQuestionStillDeletesAndThenCloses)
{
    env->exec(QStringLiteral("insert into IGroup (GroupID,GroupName) values ('0097','亲戚')"));
    main->menuGroup->trigger();
    QPointer<frmGroup> groups = opened<frmGroup>();
    ASSERT_TRUE(groups);
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(groups->parentWidget());
    int row = 0;
    for (int r = 1; r < groups->GrdData->Rows(); ++r)
        if (groups->GrdData->TextMatrix(r, 1).trimmed() == QStringLiteral("0097"))
            row = r;
    ASSERT_GT(row, 0);
    groups->GrdData->setRow(row);

    RealBoxes real;
    ModalSteps steps;
    steps.then(
        "", [&](QWidget* modal) { pressExitTwiceThenAnswer(modal, groups->mnuExit, QMessageBox::Yes); },
        [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; });
    groups->mnuDelete->click();
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(real.texts.size(), 1);
    EXPECT_EQ(groupField(QStringLiteral("0097"), "RecStatus"), QStringLiteral("D"));
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isHidden());
    flushDeletes();
    EXPECT_FALSE(groups);
    EXPECT_FALSE(sub);
    EXPECT_EQ(HeldWindowCount(), 0);
    // The menu opens the window anew.
    main->menuGroup->trigger();
    EXPECT_TRUE(opened<frmGroup>());
}

TEST_F(ClosingAdminWindowTest, ExitDuringThePasswordChangedBoxEndsOnlyTheWindow)
{
    main->menuChgPWD->trigger();
    QPointer<frmSysUserPSW> w = opened<frmSysUserPSW>();
    ASSERT_TRUE(w);
    w->txtOldPSW->setText(QStringLiteral("586"));
    w->txtNewPSW->setText(QStringLiteral("687"));
    w->txtRePSW->setText(QStringLiteral("687"));
    RealBoxes real;
    ModalSteps steps;
    steps.then(
        "", [&](QWidget* modal) { pressExitTwiceThenAnswer(modal, w->CmdCancel, QMessageBox::Ok); },
        [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; });
    w->CmdOk->click();
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(real.texts, QStringList{"更改密码成功"});
    flushDeletes();
    EXPECT_FALSE(w);
    EXPECT_EQ(userField(QStringLiteral("ADMIN"), "PSWORD"), ModMain::EncodePassword(QStringLiteral("687")));
}

} // namespace
} // namespace pellory::test
