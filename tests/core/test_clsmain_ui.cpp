// ClsMain's dates, key filters, window placement, animation, text files and
// login properties.
#include "core/ClsMain.h"
#include "support/KeyTyping.h"
#include "support/ScriptedMessages.h"

#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pellory;
using pellory::test::ScriptedMessages;

namespace {

const QString kDigitMessage = QStringLiteral("请输入数字");
const QString kLetterMessage = QStringLiteral("请输入字母！");

// Each row is year, month, months to go back, and the year and month expected. For example, March
// 2005 back 5 gives 3 − 5 = −2, which wraps to month 10 of 2004. Back 27 covers two whole years
// and three more months and lands on December 2002. Back 0 leaves the date as it is.
TEST(ClsMainDates, GetBackMonDate)
{
    const struct {
        qint16 y, m, n, outY, outM;
    } cases[] = {
        {2005, 3, 5, 2004, 10}, {2005, 3, 3, 2004, 12}, {2005, 3, 0, 2005, 3},  {2005, 3, 2, 2005, 1},
        {2005, 1, 1, 2004, 12}, {2005, 12, 11, 2005, 1}, {2005, 3, 12, 2004, 3}, {2005, 3, 27, 2002, 12},
    };
    for (const auto& c : cases) {
        // The outputs start at −1 so that a call which never writes them fails the check instead
        // of passing on a leftover value.
        qint16 y = -1, m = -1;
        ClsMainBase::GetBackMonDate(c.y, c.m, c.n, y, m);
        EXPECT_EQ(y, c.outY) << c.y << "-" << c.m << " back " << c.n;
        EXPECT_EQ(m, c.outM) << c.y << "-" << c.m << " back " << c.n;
    }
}

TEST(ClsMainDates, MonFirstDay)
{
    // A leap day and a date that is already the first both map to the first of their own month.
    EXPECT_EQ(ClsMainBase::MonFirstDay(QDate(2024, 2, 29)), QDate(2024, 2, 1));
    EXPECT_EQ(ClsMainBase::MonFirstDay(QDate(2025, 12, 1)), QDate(2025, 12, 1));
}

TEST(ClsMainKeys, ChkDigitalAndChkAlphabetOnKeyCodes)
{
    // ChkDigital lets digits, the point and codes 8, 13 and 0 through. ChkAlphabet lets only
    // letters through, so it refuses 8 and 13 as well. A refused key comes back as 0.
    const struct {
        bool digital;
        int key, out;
    } cases[] = {
        {true, '5', '5'},   {true, '.', '.'},  {true, 8, 8},        {true, 13, 13},  {true, 0, 0},
        {true, 'a', 0},     {true, ',', 0},    {true, 0x4F60, 0},   {true, ' ', 0},
        {false, 'a', 'a'},  {false, 'Z', 'Z'}, {false, '1', 0},     {false, 8, 0},   {false, 13, 0},
        {false, 0xE9, 0},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh recorder, so a box raised by an earlier case cannot be counted
        // here.
        ScriptedMessages boxes;
        int key = c.key;
        if (c.digital)
            ClsMainBase::ChkDigital(key);
        else
            ClsMainBase::ChkAlphabet(key);
        EXPECT_EQ(key, c.out) << (c.digital ? "digital " : "alphabet ") << c.key;
        // A refusal is read from a changed key, so a key of 0 that stays 0 counts as passed and
        // must raise no box.
        const bool refused = c.out != c.key;
        ASSERT_EQ(boxes.boxes.size(), refused ? 1u : 0u) << c.key;
        if (refused) {
            EXPECT_EQ(boxes.boxes[0].text, c.digital ? kDigitMessage : kLetterMessage);
            EXPECT_EQ(boxes.boxes[0].style, mb::Exclamation);
            EXPECT_EQ(boxes.boxes[0].title, appTitle());
        }
    }
}

// One step typed into a box, and what the box holds and which boxes came up.
struct TypingStep {
    // Keys types the text one key at a time, Commit hands it over as one input-method commit, and
    // Special sends a single key with its code, text and modifiers.
    enum Kind { Keys, Commit, Special } kind;
    QString text;
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

struct TypingCase {
    const char* name;
    std::vector<TypingStep> steps;
    // The text the box must hold after all the steps.
    QString text;
    // The number of message boxes the steps must raise.
    int refusals;
};

// Types each case into a fresh box with the filter installed; checks what the
// box holds and that each refusal showed the filter's message.
void expectTyping(void (*install)(QWidget*), const std::vector<TypingCase>& cases, const QString& message)
{
    // Each case builds its own box and recorder, so neither text nor boxes carry over from the
    // case before.
    for (const auto& c : cases) {
        ScriptedMessages boxes;
        QLineEdit box;
        install(&box);
        for (const TypingStep& s : c.steps) {
            switch (s.kind) {
            case TypingStep::Keys: test::typeText(&box, s.text); break;
            case TypingStep::Commit: test::commitText(&box, s.text); break;
            case TypingStep::Special: test::pressKey(&box, s.key, s.text, s.modifiers); break;
            }
        }
        EXPECT_EQ(box.text(), c.text) << c.name;
        EXPECT_EQ(static_cast<int>(boxes.boxes.size()), c.refusals) << c.name;
        // Every box raised must carry this filter's message, so a box with another text fails here
        // even when the count is right.
        for (const auto& b : boxes.boxes)
            EXPECT_EQ(b.text, message) << c.name;
    }
}

TEST(ClsMainKeys, AmountBoxFiltersKeysAndInputMethodAlike)
{
    using S = TypingStep;
    // The filter checks characters, not the form of a number, so a second point is kept. The
    // full-width stop becomes '.' whether it is typed or committed. A commit with several refused
    // characters raises one box and keeps its accepted characters: "1你好2" leaves "12". Editing
    // keys pass, and Ctrl+A followed by Delete clears the box.
    expectTyping(&ClsMainBase::InstallAmountFilter, {
        {"digits and point", {{S::Keys, QStringLiteral("12.5")}}, QStringLiteral("12.5"), 0},
        {"letter refused per key", {{S::Keys, QStringLiteral("1a2b")}}, QStringLiteral("12"), 2},
        {"second point kept", {{S::Keys, QStringLiteral("1.2.")}}, QStringLiteral("1.2."), 0},
        {"full-width stop from the input method", {{S::Keys, QStringLiteral("3")}, {S::Commit, QStringLiteral("。")}, {S::Keys, QStringLiteral("5")}}, QStringLiteral("3.5"), 0},
        // "1，000" means a thousand to its writer: the comma is refused, not read as a point.
        {"full-width comma refused", {{S::Commit, QStringLiteral("7，25")}}, QStringLiteral("725"), 1},
        {"full-width stop from the keyboard", {{S::Keys, QStringLiteral("8。1")}}, QStringLiteral("8.1"), 0},
        {"chinese commit refused once", {{S::Commit, QStringLiteral("1你好2")}}, QStringLiteral("12"), 1},
        {"full-width digit refused", {{S::Commit, QStringLiteral("３")}}, QString(), 1},
        {"backspace", {{S::Keys, QStringLiteral("12")}, {S::Special, QStringLiteral("\b"), Qt::Key_Backspace}}, QStringLiteral("1"), 0},
        {"arrows, home and delete", {{S::Keys, QStringLiteral("123")}, {S::Special, QString(), Qt::Key_Left}, {S::Special, QString(), Qt::Key_Home}, {S::Special, QStringLiteral("\x7f"), Qt::Key_Delete}}, QStringLiteral("23"), 0},
        {"ctrl chords", {{S::Keys, QStringLiteral("45")}, {S::Special, QStringLiteral("\x01"), Qt::Key_A, Qt::ControlModifier}, {S::Special, QStringLiteral("\x7f"), Qt::Key_Delete}}, QString(), 0},
        {"enter", {{S::Keys, QStringLiteral("9")}, {S::Special, QStringLiteral("\r"), Qt::Key_Return}}, QStringLiteral("9"), 0},
    }, kDigitMessage);
}

TEST(ClsMainKeys, DigitalBoxRefusesFullWidthPunctuation)
{
    // Only the amount filter turns the full-width stop into a point. The plain digit filter
    // refuses it and keeps the digit typed before it.
    expectTyping(&ClsMainBase::InstallDigitalFilter,
                 {{"full-width stop", {{TypingStep::Commit, QStringLiteral("1。")}}, QStringLiteral("1"), 1}},
                 kDigitMessage);
}

TEST(ClsMainKeys, IdBoxTakesLettersOnly)
{
    using S = TypingStep;
    // Backspace and Enter are each refused with their own box, while the arrow keys still move the
    // cursor, so "x" lands between a and b.
    expectTyping(&ClsMainBase::InstallAlphabetFilter, {
        {"letters", {{S::Keys, QStringLiteral("aBz")}}, QStringLiteral("aBz"), 0},
        {"digit refused", {{S::Keys, QStringLiteral("a1")}}, QStringLiteral("a"), 1},
        {"backspace refused", {{S::Keys, QStringLiteral("ab")}, {S::Special, QStringLiteral("\b"), Qt::Key_Backspace}}, QStringLiteral("ab"), 1},
        {"enter refused", {{S::Special, QStringLiteral("\r"), Qt::Key_Return}}, QString(), 1},
        {"input method", {{S::Commit, QStringLiteral("ab中c")}}, QStringLiteral("abc"), 1},
        {"arrows pass", {{S::Keys, QStringLiteral("ab")}, {S::Special, QString(), Qt::Key_Left}, {S::Keys, QStringLiteral("x")}}, QStringLiteral("axb"), 0},
    }, kLetterMessage);
}

TEST(ClsMainPlacement, CenterFormPlacesAnMdiChildInTheClientArea)
{
    QMainWindow main;
    auto* mdi = new QMdiArea;
    main.setCentralWidget(mdi);
    main.resize(801, 601);
    main.show();
    QCoreApplication::processEvents();
    // The client area is the viewport, measured after show and processEvents so that the layout
    // has settled.
    const QSize client = mdi->viewport()->size();
    // This makes the 200- and 201-wide children fit, so the first two cases centre with offsets
    // that are not negative.
    ASSERT_GT(client.width(), 300);

    // An even and an odd size test how halves round. The third size is larger than the area both
    // ways and gives negative offsets.
    const QSize sizes[] = {{200, 100}, {201, 101}, {client.width() + 51, client.height() + 31}};
    for (const QSize& size : sizes) {
        auto* child = new QWidget;
        QMdiSubWindow* sub = mdi->addSubWindow(child);
        sub->resize(size);
        sub->show();
        // CenterForm is given the inner child, but the position checked is the sub-window's,
        // because the sub-window is what moves in the area.
        ClsMainBase::CenterForm(&main, child);
        // Whole part, towards minus infinity for a child larger than the area.
        const auto half = [](int d) { return d >= 0 ? d / 2 : -((-d + 1) / 2); };
        EXPECT_EQ(sub->pos(), QPoint(half(client.width() - size.width()), half(client.height() - size.height())))
            << size.width() << "x" << size.height();
        // Deleting the sub-window also deletes its child, so the area is empty for the next size.
        delete sub;
    }
}

// The steps of the growth only resize the window: its content is laid out
// once at the size it grows to and is not resized again on each step.
TEST(ClsMainPlacement, FormAnimLaysTheContentOutOnceAtTheFullSize)
{
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* box = new QLineEdit(&w);
    layout->addWidget(box);
    w.resize(400, 300);
    ClsMain cls;
    cls.FormAnimB4(&w);
    w.show();

    std::vector<QSize> contentAtStep;
    // AnimationSleep is called between the steps. Here it records the line edit's size instead of
    // waiting.
    cls.AnimationSleep = [&](int) { contentAtStep.push_back(box->size()); };
    cls.FormAnim(&w);
    ASSERT_EQ(contentAtStep.size(), 10u);
    const QSize full = box->size();
    for (const QSize& s : contentAtStep)
        EXPECT_EQ(s, full);
    // The window itself ends at the size saved by FormAnimB4.
    EXPECT_EQ(w.size(), QSize(400, 300));
    // The layout works again afterwards.
    w.resize(500, 300);
    // processEvents lets the layout apply the resize before the width is compared.
    QCoreApplication::processEvents();
    EXPECT_GT(box->width(), full.width());
}

TEST(ClsMainPlacement, FormAnimGrowsBackToTheSavedSizeWithoutRealWaits)
{
    // One size is larger than the animation's starting 112 × 27 and one is smaller, so growth in
    // both directions is covered.
    const QSize sizes[] = {{400, 300}, {50, 20}};
    for (const QSize& size : sizes) {
        QWidget w;
        w.resize(size);
        ClsMain cls;
        cls.FormAnimB4(&w);
        // The saved size is kept in twips at 15 per pixel, so 400 pixels give 6000.
        EXPECT_EQ(cls.FormWidth(), size.width() * 15);
        EXPECT_EQ(cls.FormHeight(), size.height() * 15);
        const QSize screen = w.screen()->geometry().size();
        // The window is centred on its screen by the saved size, not by its shrunken size, and it
        // stays there through the animation.
        const QPoint placed((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
        EXPECT_EQ(w.pos(), placed);
        // Before the animation the window is reduced to at most 1 × 1.
        EXPECT_LE(w.width(), 1);
        EXPECT_LE(w.height(), 1);

        std::vector<int> waits;
        std::vector<QSize> steps;
        cls.AnimationSleep = [&](int ms) {
            waits.push_back(ms);
            steps.push_back(w.size());
        };
        cls.FormAnim(&w);
        // Ten waits of 20 ms are asked for. The lambda takes them in place of real sleeping.
        EXPECT_EQ(waits, std::vector<int>(10, 20));
        ASSERT_EQ(steps.size(), 10u);
        EXPECT_EQ(steps.back(), size);
        EXPECT_EQ(w.size(), size);
        EXPECT_EQ(w.pos(), placed);
        // From 1680 x 405 twips (112 x 27 pixels) monotonically to the saved size.
        QSize previous(112, 27);
        for (const QSize& s : steps) {
            // Only the width is checked for direction: in the 400-wide case it must never shrink,
            // and in the 50-wide case it must never grow.
            const bool grows = size.width() >= 112;
            EXPECT_TRUE(grows ? s.width() >= previous.width() : s.width() <= previous.width());
            previous = s;
        }
    }
}

TEST(ClsMainFilesText, TxtFileReadEndsEveryLineInCrLf)
{
    QTemporaryDir dir;
    // Every line comes back ending in CR LF, the last one included, whether the file used CR LF,
    // LF or a bare CR. An empty line stays as its own CR LF, and an empty file gives an empty
    // string.
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"line one\r\nline two", QStringLiteral("line one\r\nline two\r\n")},
        {"a\r\nb\r\n", QStringLiteral("a\r\nb\r\n")},
        {"a\nb\n", QStringLiteral("a\r\nb\r\n")},
        {"a\rb", QStringLiteral("a\r\nb\r\n")},
        {"a\n\nb", QStringLiteral("a\r\n\r\nb\r\n")},
        {"\n", QStringLiteral("\r\n")},
        {"", QString()},
        {"\xEF\xBB\xBF\xE5\xBF\x98\xE8\xAE\xB0\xE5\xAF\x86\xE7\xA0\x81\n", QStringLiteral("忘记密码\r\n")},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case is written to its own numbered file inside the temporary directory, which is
        // removed together with it.
        const QString path = dir.filePath(QStringLiteral("f%1.txt").arg(++n));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(ClsMainBase::TxtFile_Read(path), c.text) << c.bytes.toStdString();
    }
    // A missing file and a directory both give an empty string instead of an error.
    EXPECT_EQ(ClsMainBase::TxtFile_Read(dir.filePath(QStringLiteral("missing.dat"))), QString());
    EXPECT_EQ(ClsMainBase::TxtFile_Read(dir.path()), QString());
}

TEST(ClsMainLogin, PropertiesStartEmptyAndKeepWhatWasStored)
{
    ClsMain cls;
    // A new ClsMain starts with empty login fields and a saved form size of zero.
    EXPECT_EQ(cls.PubLoginID(), QString());
    EXPECT_EQ(cls.PubLoginGroupID().toString(), QString());
    EXPECT_EQ(cls.PubLoginName(), QString());
    EXPECT_EQ(cls.FormWidth(), 0);
    EXPECT_EQ(cls.FormHeight(), 0);

    // Whatever kind of Value goes in, the group ID reads back as Text: a number as its decimal
    // text, a string with leading zeros unchanged, and null as empty text.
    const struct {
        Value in;
        QString stored;
    } groups[] = {
        {Value(1), QStringLiteral("1")},
        {Value(QStringLiteral("0001")), QStringLiteral("0001")},
        {Value(2.5), QStringLiteral("2.5")},
        {Value::null(), QString()},
    };
    for (const auto& g : groups) {
        cls.PubLoginGroupID(g.in);
        const Value back = cls.PubLoginGroupID();
        EXPECT_EQ(back.type(), Value::Type::Text);
        EXPECT_EQ(back.toString(), g.stored);
    }
    cls.PubLoginID(QStringLiteral("ADMIN"));
    cls.PubLoginName(QStringLiteral("系统管理员"));
    EXPECT_EQ(cls.PubLoginID(), QStringLiteral("ADMIN"));
    EXPECT_EQ(cls.PubLoginName(), QStringLiteral("系统管理员"));
}

TEST(ClsMainLogin, MainClsIsOneInstance)
{
    MainCls().PubLoginID(QStringLiteral("X"));
    // MainCls returns the same object on every call, so what one caller stores, another reads.
    EXPECT_EQ(&MainCls(), &MainCls());
    EXPECT_EQ(MainCls().PubLoginID(), QStringLiteral("X"));
    // Clears the shared ID so that later tests start with no user signed in.
    MainCls().PubLoginID(QString());
}

} // namespace
