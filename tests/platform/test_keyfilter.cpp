// Filters over typed characters: key presses and input-method commits.
#include "platform/KeyFilter.h"
#include "support/KeyTyping.h"

#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

using namespace pellory;

namespace {

TEST(KeyAscii, CharacterKeysAndTheRest)
{
    const struct {
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        int ascii;
    } cases[] = {
        {Qt::Key_A, QStringLiteral("a"), Qt::NoModifier, 'a'},
        {Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier, 'A'},
        {Qt::Key_5, QStringLiteral("5"), Qt::KeypadModifier, '5'},
        {Qt::Key_Backspace, QStringLiteral("\b"), Qt::NoModifier, 8},
        {Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier, 13},
        {Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier, 13},
        {Qt::Key_unknown, QStringLiteral("中"), Qt::NoModifier, 0x4E2D},
        {Qt::Key_unknown, QString::fromUtf8("\xF0\x9F\x98\x80"), Qt::NoModifier, 0x1F600},
        {Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier, 0},
        {Qt::Key_Escape, QStringLiteral("\x1b"), Qt::NoModifier, 0},
        {Qt::Key_Delete, QStringLiteral("\x7f"), Qt::NoModifier, 0},
        {Qt::Key_Left, QString(), Qt::NoModifier, 0},
        {Qt::Key_Home, QString(), Qt::NoModifier, 0},
        {Qt::Key_F1, QString(), Qt::NoModifier, 0},
        {Qt::Key_C, QStringLiteral("\x03"), Qt::ControlModifier, 0},
        {Qt::Key_V, QStringLiteral("v"), Qt::ControlModifier, 0},
        {Qt::Key_X, QStringLiteral("x"), Qt::AltModifier, 0},
    };
    for (const auto& c : cases) {
        const QKeyEvent e(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(keyAsciiOf(&e), c.ascii) << c.key;
    }
}

TEST(TypedCharFilter, MapsAndRefusesKeysAndCommitsAlike)
{
    int refusals = 0;
    QLineEdit box;
    // Like the sign-in boxes: letters typed upper case; and no digits here.
    new TypedCharFilter(&box, {[](int k) { return k >= 'a' && k <= 'z' ? k - 32 : k; },
                               [](int k) { return k < '0' || k > '9'; }, [&] { ++refusals; }});
    // Both a and c are raised to upper case by subtracting 32 ('a' 97 becomes 'A' 65). The digit 1
    // is dropped, and the third callback counts that one refusal.
    test::typeText(&box, QStringLiteral("ab1c"));
    EXPECT_EQ(box.text(), QStringLiteral("ABC"));
    EXPECT_EQ(refusals, 1);
    // A commit passes through the same rules: d and e become D and E, and 2 and 3 are dropped. Yet
    // refusals rises by one only, so one commit with two dropped digits counts as a single
    // refusal.
    test::commitText(&box, QStringLiteral("d2e3"));
    EXPECT_EQ(box.text(), QStringLiteral("ABCDE"));
    EXPECT_EQ(refusals, 2);
    // 中 is neither a–z nor a digit, so it passes unchanged and nothing is counted.
    test::commitText(&box, QStringLiteral("中"));
    EXPECT_EQ(box.text(), QStringLiteral("ABCDE中"));
    EXPECT_EQ(refusals, 2);
}

TEST(TypedCharFilter, KeysThatTypeNothingNeverReachTheRules)
{
    int asked = 0;
    QLineEdit box;
    box.setText(QStringLiteral("abc"));
    // The mapping and the refusal callback may be null. The rule refuses everything and counts
    // each time it is asked.
    new TypedCharFilter(&box, {nullptr, [&](int) { ++asked; return false; }, nullptr});
    // Left carries no text, so the rule is not asked. It only moves the cursor before c, and the
    // Backspace that follows is refused.
    test::pressKey(&box, Qt::Key_Left);
    test::pressKey(&box, Qt::Key_Backspace, QStringLiteral("\b"), Qt::NoModifier);
    EXPECT_EQ(box.text(), QStringLiteral("abc")); // Backspace is a character: refused
    EXPECT_EQ(asked, 1);
    test::pressKey(&box, Qt::Key_Home);
    // After Home, Delete with text \x7f is not put to the rule, since asked stays 1, and it
    // removes the a.
    test::pressKey(&box, Qt::Key_Delete, QStringLiteral("\x7f"));
    EXPECT_EQ(box.text(), QStringLiteral("bc"));
    // Ctrl+A carries the text \x01 but is not put to the rule either. It selects all, so the next
    // Delete empties the box.
    test::pressKey(&box, Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
    test::pressKey(&box, Qt::Key_Delete, QStringLiteral("\x7f"));
    EXPECT_EQ(box.text(), QString());
    EXPECT_EQ(asked, 1);
}

TEST(TypedCharFilter, EndsWithItsBox)
{
    auto* box = new QLineEdit;
    // QPointer clears itself when its object is destroyed, so isNull after deleting the box shows
    // that the filter goes with the box.
    QPointer<TypedCharFilter> filter = new TypedCharFilter(box, {});
    delete box;
    EXPECT_TRUE(filter.isNull());
}

} // namespace
