// Text boxes at their length limit: a character is kept whole or dropped
// whole, whatever road the text comes by, and a paste that is cut says so.
#include "platform/TextBoxGuard.h"
#include "support/ScriptedMessages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QWidget>
#include <gtest/gtest.h>

namespace pellory::test {
namespace {

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");   // two UTF-16 units
const QString kRareHan = QString::fromUtf8("\xF0\xA0\x80\x80"); // U+20000, two units

// A short picture of a text for a failure message: its length and its end.
std::string tail(const QString& text)
{
    std::string out = std::to_string(text.size()) + " units, ending";
    for (qsizetype i = std::max<qsizetype>(0, text.size() - 3); i < text.size(); ++i)
        out += " " + std::to_string(text.at(i).unicode());
    return out;
}

bool holdsHalfACharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (text.at(i).isSurrogate())
            return true;
    }
    return false;
}

// A shown box, guarded as the programs guard every box they show.
struct ShownBox {
    explicit ShownBox(int limit = -1)
    {
        box = new QLineEdit(&window);
        if (limit >= 0)
            box->setMaxLength(limit);
        window.show();
        box->setFocus();
    }
    QWidget window;
    QLineEdit* box;
};

void pressPaste(QLineEdit* box)
{
    const QKeySequence paste(QKeySequence::Paste);
    const QKeyCombination key = paste[0];
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    QCoreApplication::sendEvent(box, &press);
}

TEST(TextBoxGuard, EveryBoxIsGuardedWhenShownExceptTheInsidesOfSpinAndDateBoxes)
{
    QWidget window;
    auto* plain = new QLineEdit(&window);
    auto* spin = new QSpinBox(&window);
    auto* date = new QDateEdit(&window);
    const QValidator* spinOwn = spin->findChild<QLineEdit*>()->validator();
    const QValidator* dateOwn = date->findChild<QLineEdit*>()->validator();
    window.show();
    EXPECT_NE(plain->validator(), nullptr);
    EXPECT_EQ(spin->findChild<QLineEdit*>()->validator(), spinOwn);
    EXPECT_EQ(date->findChild<QLineEdit*>()->validator(), dateOwn);
    spin->findChild<QLineEdit*>()->setText(QStringLiteral("42"));
    EXPECT_EQ(spin->text(), QStringLiteral("42"));
}

// Every road a text takes into a box, at the limits the programs' boxes have
// (a group code, an id, a user name, a group name, a box without a limit).
TEST(TextBoxGuard, ACharacterAtTheLimitIsDroppedWholeOnEveryRoad)
{
    ScriptedMessages boxes;
    struct Road {
        const char* name;
        std::function<void(QLineEdit*, const QString&)> put;
    };
    const Road roads[] = {
        {"typed or inserted", [](QLineEdit* b, const QString& t) { b->insert(t); }},
        {"set", [](QLineEdit* b, const QString& t) { b->setText(t); }},
        {"pasted with the keys",
         [](QLineEdit* b, const QString& t) {
             QGuiApplication::clipboard()->setText(t);
             pressPaste(b);
         }},
        {"typed (a key or an input method gives the whole character)",
         [](QLineEdit* b, const QString& t) {
             // Every text here ends in one wide character.
             b->setText(t.left(t.size() - 2));
             QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, t.right(2));
             QCoreApplication::sendEvent(b, &key);
         }},
        {"committed by an input method",
         [](QLineEdit* b, const QString& t) {
             b->setText(t.left(t.size() - 2));
             QInputMethodEvent commit;
             commit.setCommitString(t.right(2));
             QCoreApplication::sendEvent(b, &commit);
         }},
    };
    for (const int limit : {4, 8, 16, 20, 50, 32767}) {
        for (const QString& wide : {kEmoji, kRareHan}) {
            for (const Road& road : roads) {
                SCOPED_TRACE(::testing::Message() << limit << " " << road.name);
                const QString letters(limit - 1, u'a');
                ShownBox at(limit);
                road.put(at.box, letters + wide);
                EXPECT_TRUE(at.box->text() == letters) << tail(at.box->text());
                EXPECT_EQ(at.box->cursorPosition(), letters.size());

                // One unit less: the character fits and stays whole.
                ShownBox fits(limit);
                road.put(fits.box, letters.left(limit - 2) + wide);
                EXPECT_TRUE(fits.box->text() == letters.left(limit - 2) + wide) << tail(fits.box->text());
            }
        }
    }
}

TEST(TextBoxGuard, InsertingInTheMiddleOfAFullBoxDropsTheCutCharacter)
{
    ScriptedMessages boxes;
    ShownBox at(6);
    at.box->setText(QStringLiteral("abcd"));
    at.box->setCursorPosition(2);
    at.box->insert(QStringLiteral("x") + kEmoji);
    EXPECT_EQ(at.box->text(), QStringLiteral("abxcd"));
    EXPECT_EQ(at.box->cursorPosition(), 3);
    // A selection is replaced: its room counts.
    at.box->setSelection(0, 2);
    at.box->insert(kEmoji + kEmoji);
    EXPECT_EQ(at.box->text(), kEmoji + QStringLiteral("xcd"));
    // A smaller limit cuts the text it holds the same way.
    at.box->setText(QStringLiteral("ab") + kEmoji + QStringLiteral("c"));
    at.box->setMaxLength(3);
    EXPECT_EQ(at.box->text(), QStringLiteral("ab"));
}

// Against an independent reading of the limit: the box keeps what it had
// outside the selection and as many whole characters of what comes in as
// the rest of its room holds.
TEST(TextBoxGuard, RandomInsertsKeepWholeCharactersUpToTheLimit)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kCases = 20000;
#else
    constexpr int kCases = 200000;
#endif
    ScriptedMessages boxes;
    QRandomGenerator random(20261213);
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("记"), kEmoji, kRareHan};
    const auto randomText = [&](int characters) {
        QString t;
        for (int i = 0; i < characters; ++i)
            t += pieces[random.bounded(4)];
        return t;
    };
    ShownBox at;
    for (int n = 0; n < kCases; ++n) {
        const int limit = 1 + random.bounded(12);
        at.box->setMaxLength(32767);
        QString before = randomText(random.bounded(8));
        while (before.size() > limit)
            before = before.left(before.size() - (before.back().isLowSurrogate() ? 2 : 1));
        at.box->setText(before);
        at.box->setMaxLength(limit);
        // A cursor and a selection on character boundaries.
        QList<int> bounds{0};
        for (int i = 0; i < before.size(); ++i)
            if (!before.at(i).isLowSurrogate() && i > 0)
                bounds.append(i);
        if (!before.isEmpty())
            bounds.append(before.size());
        const int from = bounds.at(random.bounded(bounds.size()));
        int to = bounds.at(random.bounded(bounds.size()));
        to = std::max(from, to);
        at.box->setSelection(from, to - from);
        const QString incoming = randomText(random.bounded(6));
        at.box->insert(incoming);

        const int room = limit - (before.size() - (to - from));
        QString taken;
        for (qsizetype i = 0; i < incoming.size();) {
            const int width = incoming.at(i).isHighSurrogate() ? 2 : 1;
            if (taken.size() + width > room)
                break;
            taken += incoming.mid(i, width);
            i += width;
        }
        const QString expected = before.left(from) + taken + before.mid(to);
        ASSERT_EQ(at.box->text(), expected) << n << " limit " << limit;
        ASSERT_FALSE(holdsHalfACharacter(at.box->text())) << n;
    }
}

TEST(TextBoxGuard, APasteThatIsCutSaysSoAndOneThatFitsSaysNothing)
{
    ScriptedMessages boxes;
    ShownBox unlimited;
    QGuiApplication::clipboard()->setText(QString(40000, u'记'));
    pressPaste(unlimited.box);
    EXPECT_EQ(unlimited.box->text(), QString(32767, u'记'));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, PasteCutText(32767, 32767));
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("这个框最多只能放32767个字符，粘贴的文字太长，只粘贴了前面的32767个字符。"));

    // What the box already holds counts; characters are counted, not units.
    ShownBox name(20);
    name.box->setText(QStringLiteral("tom "));
    QGuiApplication::clipboard()->setText(QString(8, u'a') + kEmoji + kEmoji + kEmoji + kEmoji + kEmoji);
    pressPaste(name.box);
    EXPECT_EQ(name.box->text(), QStringLiteral("tom ") + QString(8, u'a') + kEmoji + kEmoji + kEmoji + kEmoji);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, PasteCutText(20, 12));

    QGuiApplication::clipboard()->setText(QStringLiteral("xy"));
    ShownBox room(20);
    pressPaste(room.box);
    EXPECT_EQ(room.box->text(), QStringLiteral("xy"));
    EXPECT_EQ(boxes.boxes.size(), 2u);

    // A box that refuses long pastes keeps its text.
    ShownBox refusing(8);
    RefuseLongPastes(refusing.box, QStringLiteral("太长"));
    refusing.box->setText(QStringLiteral("ab"));
    QGuiApplication::clipboard()->setText(QStringLiteral("1234567"));
    pressPaste(refusing.box);
    EXPECT_EQ(refusing.box->text(), QStringLiteral("ab"));
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[2].text, QStringLiteral("太长"));
}

TEST(TextBoxGuard, TheMenusPasteTakesTheSameRoad)
{
    ScriptedMessages boxes;
    ShownBox name(4);
    QGuiApplication::clipboard()->setText(QStringLiteral("abc") + kEmoji);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), name.box->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(name.box, &menuEvent);
    QMenu* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
            menu = m;
    ASSERT_TRUE(menu);
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().endsWith(u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)))
            paste = a;
    ASSERT_TRUE(paste);
    paste->trigger();
    menu->close();
    EXPECT_EQ(name.box->text(), QStringLiteral("abc"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, PasteCutText(4, 3));
}

} // namespace
} // namespace pellory::test
