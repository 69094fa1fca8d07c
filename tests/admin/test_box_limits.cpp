// The user administration windows' text boxes at their limits: every box
// keeps whole characters, and a name of the whole box with an emoji at its
// end saves as the characters that fit, where the box used to cut the emoji
// in half and the save refused the half.
#include "admin/FrmWizard_AddUser.h"
#include "admin/frmGroup.h"
#include "admin/frmSysUserPSW.h"
#include "admin/frmUsrRight.h"
#include "admin_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

namespace pellory::test {
namespace {

// Four UTF-8 bytes make one character that a QString holds as two UTF-16 units, so after
// maxLength-1 letters only its first unit would still fit in the box.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");

class AdminBoxLimitTest : public AdminTest {
protected:
    // Pending events are processed first, so a window that a menu trigger has opened is in the MDI
    // area when the first child of type W is looked up; the result is null when there is none.
    template <class W>
    W* opened()
    {
        QCoreApplication::processEvents();
        return main->mdiArea->findChild<W*>();
    }
};

TEST_F(AdminBoxLimitTest, EveryBoxOfEveryWindowDropsACharacterCutAtItsLimitWhole)
{
    main->menuAddUser->trigger();
    main->menuGroup->trigger();
    main->menuRight->trigger();
    main->menuChgPWD->trigger();
    struct Limit {
        QWidget* window;
        const char* box;
        int limit;
    };
    // The expected maxLength of each named box; a null window fails the loop's first check rather
    // than crashing the lookup.
    const Limit named[] = {
        {opened<FrmWizard_AddUser>(), "TxtUserID", 8},  {opened<FrmWizard_AddUser>(), "TxtUserName", 20},
        {opened<FrmWizard_AddUser>(), "TxtPWD", 8},     {opened<FrmWizard_AddUser>(), "TxtPWD2", 8},
        {opened<frmGroup>(), "TxtGroupID", 4},          {opened<frmGroup>(), "TxtGroupName", 50},
        {opened<frmUsrRight>(), "TxtGroupID", 4},       {opened<frmUsrRight>(), "TxtPWD", 16},
        {opened<frmSysUserPSW>(), "txtNewPSW", 16},     {opened<frmSysUserPSW>(), "txtRePSW", 16},
    };
    for (const Limit& l : named) {
        ASSERT_TRUE(l.window);
        auto* box = l.window->findChild<QLineEdit*>(QLatin1String(l.box));
        ASSERT_TRUE(box) << l.box;
        EXPECT_EQ(box->maxLength(), l.limit) << l.box;
    }
    // A second pass over every QLineEdit of the four windows, not just the named ones, so a box
    // left out of the table is still tested.
    int boxesSeen = 0;
    for (QWidget* window : std::initializer_list<QWidget*>{opened<FrmWizard_AddUser>(), opened<frmGroup>(),
                                                           opened<frmUsrRight>(), opened<frmSysUserPSW>()}) {
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            // A line edit whose parent is a spin box is skipped: it is neither counted nor filled.
            if (box->parentWidget() && box->parentWidget()->inherits("QAbstractSpinBox"))
                continue;
            SCOPED_TRACE(::testing::Message() << window->objectName().toStdString() << "."
                                              << box->objectName().toStdString());
            ++boxesSeen;
            // For a limit of 8 this is 7 letters; adding the emoji makes 9 units, and the box must
            // drop both halves and keep exactly the 7 letters.
            const QString letters(box->maxLength() - 1, u'a');
            // Both routes are tried: insert, as typing does, and setText, as code does.
            for (const bool typed : {true, false}) {
                box->clear();
                if (typed)
                    box->insert(letters + kEmoji);
                else
                    box->setText(letters + kEmoji);
                EXPECT_TRUE(box->text() == letters) << box->text().size() << " units";
            }
        }
    }
    // The named table holds 10 boxes, so this also requires at least 6 more boxes found only by
    // the scan.
    EXPECT_GE(boxesSeen, 16);
}

TEST_F(AdminBoxLimitTest, AUserNameAndAGroupNameOfTheWholeBoxWithAnEmojiSaveWhole)
{
    main->menuAddUser->trigger();
    auto* wizard = opened<FrmWizard_AddUser>();
    ASSERT_TRUE(wizard);
    // Here 19 letters plus the emoji make 21 units against a limit of 20, so the saved name must
    // be the 19 letters alone.
    const QString name(19, u'n');
    wizard->TxtUserID->setText(QStringLiteral("emma"));
    wizard->TxtUserName->setFocus();
    wizard->TxtUserName->insert(name + kEmoji);
    wizard->TxtPWD->setText(QStringLiteral("pw"));
    wizard->TxtPWD2->setText(QStringLiteral("pw"));
    wizard->CmdOk->click();
    EXPECT_EQ(texts(), QStringList{"成功增加用户信息!"});
    EXPECT_EQ(userField(QStringLiteral("emma"), "USERNAME"), name);

    // This clears the boxes recorded from the wizard, so texts() below sees only what the group
    // window shows.
    boxes.boxes.clear();
    main->menuGroup->trigger();
    auto* groups = opened<frmGroup>();
    ASSERT_TRUE(groups);
    groups->mnuAddnew->click();
    // "009" plus the emoji is 5 units against a limit of 4; the whole emoji goes, leaving "009",
    // and the "7" inserted next makes the code "0097".
    groups->TxtGroupID->insert(QStringLiteral("009") + kEmoji);
    EXPECT_EQ(groups->TxtGroupID->text(), QStringLiteral("009"));
    groups->TxtGroupID->insert(QStringLiteral("7"));
    // Here 49 characters plus the emoji make 51 units against 50, so the stored name is the 49
    // characters.
    const QString group(49, u'组');
    groups->TxtGroupName->setFocus();
    groups->TxtGroupName->insert(group + kEmoji);
    groups->mnuSave->click();
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    EXPECT_EQ(groupField(QStringLiteral("0097"), "GroupName"), group);
}

} // namespace
} // namespace pellory::test
