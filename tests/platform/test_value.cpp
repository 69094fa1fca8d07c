/*
 * Checks how Value reads as text and as a number, that empty, null and empty text are three
 * different states, and that number handling ignores a decimal-comma locale.
 */
#include "platform/Value.h"
#include "support/DecimalCommaLocale.h"

#include <gtest/gtest.h>

using namespace pellory;

TEST(Value, EveryKindReadsAsTextAndNumber)
{
    struct Case { Value v; QString text; double number; };
    const Case cases[] = {
        {Value(), QString(), 0.0},
        {Value::null(), QString(), 0.0},
        {Value(std::int64_t{12345678901}), QStringLiteral("12345678901"), 12345678901.0},
        {Value(12.5), QStringLiteral("12.5"), 12.5},
        {Value(3.0), QStringLiteral("3"), 3.0},
        {Value(-0.1), QStringLiteral("-0.1"), -0.1},
        {Value(QStringLiteral("12.5")), QStringLiteral("12.5"), 12.5},
        {Value(QStringLiteral("3abc")), QStringLiteral("3abc"), 3.0},
        {Value(QStringLiteral(" -4.25 ")), QStringLiteral(" -4.25 "), -4.25},
        {Value(QStringLiteral("abc")), QStringLiteral("abc"), 0.0},
        {Value(QStringLiteral("")), QString(), 0.0},
        {Value(QStringLiteral(".5")), QStringLiteral(".5"), 0.5},
        {Value(QStringLiteral("1.2.3")), QStringLiteral("1.2.3"), 1.2},
        {Value(QStringLiteral("1e3x")), QStringLiteral("1e3x"), 1000.0},
        {Value(QStringLiteral("inf")), QStringLiteral("inf"), 0.0},
        {Value(QStringLiteral("0x1A")), QStringLiteral("0x1A"), 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.toString(), c.text) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(c.v.toDouble(), c.number) << c.text.toStdString();
    }
}

// A default Value is empty but not null, and a Value holding a null QString is not empty. None of
// the three compare equal.
TEST(Value, EmptyNullAndEmptyTextAreDistinct)
{
    EXPECT_TRUE(Value().isEmpty());
    EXPECT_FALSE(Value().isNull());
    EXPECT_TRUE(Value::null().isNull());
    EXPECT_FALSE(Value(QString()).isEmpty());
    EXPECT_FALSE(Value() == Value(QString()));
    EXPECT_FALSE(Value() == Value::null());
}

TEST(Value, NumbersReadAndWriteTheSameUnderADecimalCommaLocale)
{
    test::DecimalCommaLocale comma;
    // The test is skipped when the machine offers no locale that uses a decimal comma.
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale can be had on this machine";
    EXPECT_DOUBLE_EQ(Value::leadingNumber(QStringLiteral("12.5")), 12.5);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("836760.91")).toDouble(), 836760.91);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("-4.25e2x")).toDouble(), -425.0);
    // The locale's own separator is no decimal point here either.
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("12,5")).toDouble(), 12.0);
    // Output always uses a dot, whatever the locale.
    EXPECT_EQ(Value(1234.56).toString(), QStringLiteral("1234.56"));
    EXPECT_EQ(Value(0.125).toString(), QStringLiteral("0.125"));
}
