// The box colours and the Enter-moves-on behaviour every entry window uses:
// a coloured box reads in every state, the system colour comes back whole,
// only the refused colour goes with the next change, and Enter moves on
// without pressing the dialog's default button.
#include "core/FormHelpers.h"
#include "support/KeyTyping.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pellory;
using namespace pellory::test;

namespace {

QColor systemBase(const QWidget* box, QPalette::ColorGroup group)
{
    // Gives the Base colour that the application palette assigns to this box's class in the given
    // group, which is what an uncoloured box should show.
    return QApplication::palette(box).color(group, QPalette::Base);
}

TEST(BoxColours, AColourHoldsInEveryStateAndTheSystemColourComesBackWhole)
{
    for (const QColor& colour : {kRefusedColour, kLockedColour}) {
        QLineEdit box;
        // The box is disabled before it is coloured, so the disabled group, which styles often
        // paint differently, is covered too.
        box.setEnabled(false);
        SetBoxColour(&box, colour);
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            EXPECT_EQ(box.palette().color(group, QPalette::Base), colour) << group;
        EXPECT_EQ(BoxColour(&box), colour);
        // The text of a disabled box stays readable on the colour.
        EXPECT_EQ(box.palette().color(QPalette::Disabled, QPalette::Text),
                  box.palette().color(QPalette::Active, QPalette::Text));

        // After SetSystemColour all three groups and the disabled text come from the application
        // palette again, so nothing of the set colour remains.
        SetSystemColour(&box);
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            EXPECT_EQ(box.palette().color(group, QPalette::Base), systemBase(&box, group)) << group;
        EXPECT_EQ(box.palette().color(QPalette::Disabled, QPalette::Text),
                  QApplication::palette(&box).color(QPalette::Disabled, QPalette::Text));
    }
}

TEST(BoxColours, OnlyTheRefusedColourGoesWithTheNextChange)
{
    struct Case {
        QColor colour;
        bool cleared;
        const char* what;
    };
    // Only kRefusedColour is expected to clear on a change. The locked colour and plain white
    // stay.
    const Case cases[] = {
        {kRefusedColour, true, "refused"},
        {kLockedColour, false, "locked"},
        {QColor(255, 255, 255), false, "white"},
    };
    for (const Case& c : cases) {
        QLineEdit box;
        ResetRefusedColourOnChange(&box);
        SetBoxColour(&box, c.colour);
        // setText fires the change handler that ResetRefusedColourOnChange installed.
        box.setText(QStringLiteral("1"));
        EXPECT_EQ(BoxColour(&box), c.cleared ? systemBase(&box, QPalette::Active) : c.colour) << c.what;
    }
}

class EnterMovesOnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&dialog);
        first = new QLineEdit(&dialog);
        list = new QComboBox(&dialog);
        list->setEditable(true);
        last = new QLineEdit(&dialog);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        // OK is the default button and pressed counts its clicks, so any Enter that reached the
        // dialog's default handling would show as a press.
        ok->setDefault(true);
        for (QWidget* w : std::initializer_list<QWidget*>{first, list, last, ok})
            layout->addWidget(w);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++pressed; });
        InstallEnterMovesOn(first);
        // The list is installed with the second argument true. The typing test below shows that
        // typed text then never reaches it.
        InstallEnterMovesOn(list, true);
        dialog.show();
        // focusWidget only reports within the active window, so the dialog is activated before any
        // focus is checked.
        QApplication::setActiveWindow(&dialog);
        QCoreApplication::processEvents();
    }

    QDialog dialog;
    QLineEdit* first = nullptr;
    QComboBox* list = nullptr;
    QLineEdit* last = nullptr;
    QPushButton* ok = nullptr;
    int pressed = 0;
};

TEST_F(EnterMovesOnTest, EnterMovesToTheNextBoxAndPressesNothing)
{
    // Both Return and keypad Enter are tried, each moving from first to list and from list to
    // last.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        first->setFocus();
        pressKey(first, key, QStringLiteral("\r"));
        EXPECT_EQ(QApplication::focusWidget(), list) << key;
        list->setFocus();
        pressKey(list, key, QStringLiteral("\r"));
        EXPECT_EQ(QApplication::focusWidget(), last) << key;
    }
    // After four presses of Enter, OK has never been clicked and the dialog is still open.
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(EnterMovesOnTest, TypingReachesAnOrdinaryBoxAndIsDroppedInAList)
{
    first->setFocus();
    typeText(first, QStringLiteral("ab"));
    EXPECT_EQ(first->text(), QStringLiteral("ab"));

    list->setFocus();
    typeText(list, QStringLiteral("ab"));
    EXPECT_EQ(list->currentText(), QString());
}

} // namespace
