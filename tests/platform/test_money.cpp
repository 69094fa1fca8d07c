#include "platform/Amount.h"

#include <gtest/gtest.h>

#include <limits>

namespace pellory {
namespace {

TEST(MoneyTest, ParseCentsTakesAtMostTwoDecimals)
{
    struct Case { const char* typed; std::optional<Cents> cents; };
    const Case cases[] = {
        {"", 0}, {"  ", 0}, {"0", 0}, {"0.07", 7}, {"12.34", 1234}, {"12.3", 1230}, {"12.", 1200},
        {".5", 50}, {"1000000.10", 100000010}, {"1000000000000", 100000000000000},
        {"0.125", std::nullopt}, {"1.005", std::nullopt}, {"-5", std::nullopt}, {"1,000", std::nullopt},
        {"1e3", std::nullopt}, {"1000000000000.01", std::nullopt}, {"99999999999999999999", std::nullopt},
        {".", std::nullopt}, {"1.2.3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCents(QString::fromUtf8(c.typed)), c.cents) << c.typed;
    EXPECT_EQ(ParseCents(QStringLiteral("3。14")), 314);
}

TEST(MoneyTest, ToCentsRoundsTheDecimalFigureHalfAwayFromZero)
{
    struct Case { double value; Cents cents; };
    const Case cases[] = {
        {0.07, 7}, {0.1 + 0.2, 30}, {1.005, 101}, {-1.005, -101}, {2.345, 235}, {1.15 * 0.5, 58},
        {0.125, 13}, {-0.125, -13}, {100 / 7.1, 1408}, {14.0845070422535, 1408},
        {1000000.10 - 999999.99, 11}, {0.10999999998603, 11}, {5.7e-14, 0}, {-5, -500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToCents(c.value), c.cents) << c.value;
    EXPECT_EQ(ToCents(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(ToCents(std::numeric_limits<double>::infinity()), 0);
}

TEST(MoneyTest, SumsOfNonBinaryCentsStayExact)
{
    CentSum seven;
    for (int i = 0; i < 100; ++i)
        seven.add(0.07);
    EXPECT_EQ(FormatCents(seven.cents()), QStringLiteral("7.00"));
    CentSum dozen;
    for (int i = 0; i < 300; ++i)
        dozen.add(12.34);
    EXPECT_EQ(PlainCents(dozen.cents()), QStringLiteral("3702"));
    EXPECT_EQ(CentsToDouble(dozen.cents()), 3702.0);
}

TEST(MoneyTest, FormsShowAtMostTwoDecimals)
{
    struct Case { Cents cents; const char* two; const char* plain; };
    const Case cases[] = {
        {0, "0.00", "0"}, {7, "0.07", "0.07"}, {-7, "-0.07", "-0.07"}, {123450, "1234.50", "1234.5"},
        {370200, "3702.00", "3702"}, {-100000010, "-1000000.10", "-1000000.1"},
        {std::numeric_limits<Cents>::min() + 1, "-92233720368547758.07", "-92233720368547758.07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatCents(c.cents), QString::fromLatin1(c.two));
        EXPECT_EQ(PlainCents(c.cents), QString::fromLatin1(c.plain));
    }
}

} // namespace
} // namespace pellory
