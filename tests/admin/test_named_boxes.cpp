// The sign-in window and the add-user wizard read by a screen reader: every
// box carries the text of the label beside it as its name, not the window's
// caption.
#include "admin/FrmWizard_AddUser.h"
#include "core/test_mdimain_fixture.h"
#include "support/NamedBoxes.h"

#include <QLabel>

using namespace pellory;
using namespace pellory::test;

namespace {

class NamedBoxesTest : public MainWindowTest {};

TEST_F(NamedBoxesTest, SignInAndWizardBoxesCarryTheirLabels)
{
    FrmWizard_AddUser wizard;
    expectBoxesNamed(wizard);
    EXPECT_EQ(wizard.TxtUserID->accessibleName(), wizard.LblA->text());
    EXPECT_EQ(wizard.CboItem->accessibleName(), wizard.Label1->text());

    FrmLoginFrame login(*main);
    expectBoxesNamed(login);
    EXPECT_EQ(login.txtLoginPwd->accessibleName(), QStringLiteral("密码"));
}

} // namespace
