// The module procedures: password encoding, Enter-moves-on, quoting and the
// forgotten-password box.
#include "core/ModMain.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pellory;
using pellory::test::ScriptedMessages;

namespace {

// fromUcs4 turns each code point into one or two UTF-16 units, so codes above U+FFFF become
// surrogate pairs.
QString fromCodes(std::initializer_list<char32_t> codes)
{
    QString s;
    for (const char32_t c : codes)
        s += QString::fromUcs4(&c, 1);
    return s;
}

TEST(PasswordEncoding, KnownForms)
{
    // Each clear text is trimmed and upper-cased, and position i gains i+1. For "abc": A(65)+1=B,
    // B(66)+2=D(68), C(67)+3=F(70), giving "BDF". For "586": 53+1=54 "6", 56+2=58 ":", 54+3=57
    // "9".
    const struct {
        QString clear, stored;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("BDF")},
        {QStringLiteral("ABC"), QStringLiteral("BDF")},
        {QStringLiteral("  abc  "), QStringLiteral("BDF")},
        {QString(), QString()},
        {QStringLiteral("    "), QString()},
        // The delivered administrator's password.
        {QStringLiteral("586"), QStringLiteral("6:9")},
        {QStringLiteral("0123456789"), QStringLiteral("13579;=?AC")},
        // The tenth character gets 10 added like every other position.
        {QStringLiteral("AAAAAAAAAAA"), QStringLiteral("BCDEFGHIJKL")},
        // A code shifted into a to z is stored upper-cased.
        {QStringLiteral("`"), QStringLiteral("A")},
        // Lower-case letters shifted past "z" encode as their upper-case twins.
        {QStringLiteral("xyz"), QStringLiteral("Y[]")},
        {QStringLiteral("XYZ"), QStringLiteral("Y[]")},
        {QStringLiteral("zzzz"), QStringLiteral("[\\]^")},
        // Past 255 the shift goes on over Unicode; a shift never lands in the
        // surrogate block, which no text may hold.
        {fromCodes({0x2FF}), fromCodes({0x300})},
        // Letters of every script count in their upper case: "ÿ" as "Ÿ" (U+0178).
        {fromCodes({0xFF}), fromCodes({0x179})},
        {QStringLiteral("密码"), fromCodes({0x5BC6 + 1, 0x7801 + 2})},
        {fromCodes({0xD7FF}), fromCodes({0xE000})},
        {fromCodes({0x1F600}), fromCodes({0x1F601})},
        {fromCodes({0x10FFFF}), fromCodes({0x0})},
    };
    // Besides matching, every stored form must be well-formed UTF-16.
    for (const auto& c : cases) {
        const QString stored = ModMain::EncodePassword(c.clear);
        EXPECT_EQ(stored, c.stored) << c.clear.toStdString();
        EXPECT_TRUE(stored.isValidUtf16()) << c.clear.toStdString();
    }
    // Decoding subtracts i+1 again: B−1=A, D−2=B, F−3=C.
    EXPECT_EQ(ModMain::DecodePassword(QStringLiteral("BDF")), QStringLiteral("ABC"));
    // The code 96 at position 1 is stored as 65 and decodes to 64.
    EXPECT_EQ(ModMain::DecodePassword(ModMain::EncodePassword(QStringLiteral("`"))), QStringLiteral("@"));
}

// The stored form as the sign-in box has always produced it: the box types
// upper case, then each character is shifted and the result upper-cased.
QString storedFormOfTypedPassword(const QString& typed)
{
    // Reference model of the stored form, for printable ASCII input only.
    QString out;
    const QString t = typed.toUpper();
    for (int i = 0; i < t.size(); ++i)
        out += QChar(t.at(i).unicode() + i + 1);
    // The second upper-casing is needed because a shift can land in a to z, e.g. "`" (96)+1=97
    // "a", stored as "A".
    return out.toUpper();
}

TEST(PasswordEncoding, EveryPasswordThatSignsInKeepsItsStoredFormAndCaseDoesNotCount)
{
    // A fixed seed makes every run check the same 2000 passwords.
    QRandomGenerator rng(7);
    for (int n = 0; n < 2000; ++n) {
        QString p;
        const int length = 1 + static_cast<int>(rng.bounded(14));
        for (int i = 0; i < length; ++i)
            p += QChar(static_cast<char16_t>(0x21 + rng.bounded(0x7e - 0x21 + 1)));
        const QString stored = ModMain::EncodePassword(p);
        ASSERT_EQ(stored, storedFormOfTypedPassword(p)) << p.toStdString();
        // The letter case of the typed password does not change its stored form.
        ASSERT_EQ(ModMain::EncodePassword(p.toLower()), stored) << p.toStdString();
        ASSERT_EQ(ModMain::EncodePassword(p.toUpper()), stored) << p.toStdString();
        // No character is lost or added.
        ASSERT_EQ(stored.size(), p.size());
    }
}

TEST(PasswordEncoding, DecodingGivesThePasswordWithUpperCaseLetters)
{
    const struct {
        QString clear, decoded;
    } cases[] = {
        {QStringLiteral("secret9"), QStringLiteral("SECRET9")},
        {QStringLiteral("A1B2C3"), QStringLiteral("A1B2C3")},
        {QStringLiteral("密码abc"), QStringLiteral("密码ABC")},
        // Letters of every script come back in upper case.
        {fromCodes({0xFA, 0xFB, 0xFC}), fromCodes({0xDA, 0xDB, 0xDC})},
        {fromCodes({0xD7FE, 0xD7FF, 0xE000}), fromCodes({0xD7FE, 0xD7FF, 0xE000})},
        {fromCodes({0x1F600, 'q'}), fromCodes({0x1F600, 'Q'})},
    };
    // Encoding, then decoding, gives the password back with letters in upper case.
    for (const auto& c : cases)
        EXPECT_EQ(ModMain::DecodePassword(ModMain::EncodePassword(c.clear)), c.decoded) << c.clear.toStdString();
}

TEST(PasswordEncoding, BrokenTextNeitherCrashesNorYieldsBrokenText)
{
    // A lone high surrogate at the start and a lone low one at the end.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("ab") + QChar(0xDC00);
    const QString stored = ModMain::EncodePassword(lone);
    EXPECT_TRUE(stored.isValidUtf16());
    EXPECT_TRUE(ModMain::DecodePassword(stored).isValidUtf16());
    // Decoding broken input directly must also give well-formed text.
    EXPECT_TRUE(ModMain::DecodePassword(lone).isValidUtf16());
}

TEST(ModuleProcedures, QuotingAndNullText)
{
    const QString texts[] = {QStringLiteral("  it's  "), QString(), QStringLiteral("'"), QStringLiteral("a\tb ")};
    for (const QString& t : texts)
        EXPECT_EQ(ModMain::FixSqlQuote(t), ClsMainBase::SingleStrConv(t));
    // Surrounding blanks are trimmed, then each single quote is doubled.
    EXPECT_EQ(ModMain::FixSqlQuote(QStringLiteral(" O'Neil ")), QStringLiteral("O''Neil"));
    EXPECT_EQ(ModMain::NulltoTrimStr(Value::null()), QString());
    EXPECT_EQ(ModMain::NulltoTrimStr(Value(QStringLiteral("  x y  "))), QStringLiteral("x y"));
    // A number comes back as its text.
    EXPECT_EQ(ModMain::NulltoTrimStr(Value(12)), QStringLiteral("12"));
}

TEST(ModuleProcedures, EnterToTabMovesTheFocusOnlyForEnter)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QLineEdit* boxes[3];
    for (auto& b : boxes)
        layout->addWidget(b = new QLineEdit);
    window.show();
    window.activateWindow();
    // The window must be active for focus moves to take effect.
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();

    const struct {
        int key, after;
        int focusFrom, focusTo;
    } cases[] = {{13, 0, 0, 1}, {13, 0, 1, 2}, {9, 9, 0, 0}, {65, 65, 1, 1}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        boxes[c.focusFrom]->setFocus();
        QCoreApplication::processEvents();
        // Precondition: the case starts from the intended box.
        ASSERT_EQ(QApplication::focusWidget(), boxes[c.focusFrom]);
        int key = c.key;
        ModMain::EnterToTab(key);
        EXPECT_EQ(key, c.after) << c.key;
        EXPECT_EQ(QApplication::focusWidget(), boxes[c.focusTo]) << c.key << " from " << c.focusFrom;
    }
}

TEST(ModuleProcedures, EnterToTabWithoutAFocusedWindowDoesNothingElse)
{
    // Without an active window, Enter is still cleared, and nothing else happens.
    QApplication::setActiveWindow(nullptr);
    int key = 13;
    ModMain::EnterToTab(key);
    EXPECT_EQ(key, 0);
}

class ForgetPassInfo : public ::testing::Test {
protected:
    void SetUp() override { saved_ = qgetenv("PELLORY_APPDIR"); }
    void TearDown() override
    {
        // isNull() tells an unset variable from an empty one, so TearDown restores the exact
        // earlier state.
        if (saved_.isNull())
            qunsetenv("PELLORY_APPDIR");
        else
            qputenv("PELLORY_APPDIR", saved_);
    }
    QTemporaryDir dir;
    QByteArray saved_;
};

TEST_F(ForgetPassInfo, ShowsTheWholeHelpFileInAnOkBox)
{
    QFile f(dir.filePath(QStringLiteral("GetPass.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("请联系系统管理员重置密码。\n电话：12345");
    f.close();
    // The folder is given both with and without a trailing slash; both must find the file.
    for (const QString& appDir : {dir.path(), dir.path() + u'/'}) {
        qputenv("PELLORY_APPDIR", appDir.toUtf8());
        ScriptedMessages boxes;
        ModMain::ShowForgetPassInfo();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        // Lines come back joined with CRLF, with a CRLF after the last line, though the file ends
        // without a newline.
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("请联系系统管理员重置密码。\r\n电话：12345\r\n"));
        EXPECT_EQ(boxes.boxes[0].style, mb::OKOnly);
        EXPECT_EQ(boxes.boxes[0].title, appTitle());
    }
}

TEST_F(ForgetPassInfo, MissingFileGivesAnEmptyBox)
{
    qputenv("PELLORY_APPDIR", dir.path().toUtf8());
    ScriptedMessages boxes;
    ModMain::ShowForgetPassInfo();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // A missing file still shows the box, with empty text.
    EXPECT_EQ(boxes.boxes[0].text, QString());
}

} // namespace
