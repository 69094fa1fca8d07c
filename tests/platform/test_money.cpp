/*
 * Checks money in whole cents: ParseCents reads typed text, ToCents rounds a double by its decimal
 * figure, half away from zero, CentSum adds figures exactly, and FormatCents and PlainCents
 * display cents. The SQLite function cents(), installed by sqldialect::registerFunctions, must
 * round as ToCents does. A property test reads a vector file of family, hex double and expected
 * cents per line. It checks both ToCents and the engine against every sampled value.
 */
#include "platform/Amount.h"
#include "platform/SqlDialect.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace pellory {
namespace {

TEST(MoneyTest, ParseCentsTakesAtMostTwoDecimals)
{
    struct Case { const char* typed; std::optional<Cents> cents; };
    // The largest accepted figure is 1000000000000, which is 100000000000000 cents, and one cent
    // more is refused. Blank text reads as zero. A third decimal, a minus sign, a comma, an
    // exponent, a lone point and a second point are all refused.
    const Case cases[] = {
        {"", 0}, {"  ", 0}, {"0", 0}, {"0.07", 7}, {"12.34", 1234}, {"12.3", 1230}, {"12.", 1200},
        {".5", 50}, {"1000000.10", 100000010}, {"1000000000000", 100000000000000},
        {"0.125", std::nullopt}, {"1.005", std::nullopt}, {"-5", std::nullopt}, {"1,000", std::nullopt},
        {"1e3", std::nullopt}, {"1000000000000.01", std::nullopt}, {"99999999999999999999", std::nullopt},
        {".", std::nullopt}, {"1.2.3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCents(QString::fromUtf8(c.typed)), c.cents) << c.typed;
    // The ideographic full stop serves as the decimal point, so this text gives 314.
    EXPECT_EQ(ParseCents(QStringLiteral("3。14")), 314);
}

TEST(MoneyTest, ToCentsRoundsTheDecimalFigureHalfAwayFromZero)
{
    struct Case { double value; Cents cents; };
    // 1.005 gives 101 although its double lies below 1.005, because the figure it stands for is
    // what rounds. The double printed as 1.0049999999999997 gives 100. The 9e16 row reads as 0,
    // and so do NaN and infinity below.
    const Case cases[] = {
        {0.07, 7}, {0.1 + 0.2, 30}, {1.005, 101}, {-1.005, -101}, {2.345, 235}, {1.15 * 0.5, 58},
        {0.125, 13}, {-0.125, -13}, {100 / 7.1, 1408}, {14.0845070422535, 1408},
        {1000000.10 - 999999.99, 11}, {0.10999999998603, 11}, {5.7e-14, 0}, {-5, -500},
        // The double just below 1.005 stands for 1.0049999999999997.
        {1.0049999999999997, 100}, {-1.0049999999999997, -100}, {-0.0, 0},
        // The top of the range: no figure reads a cent high.
        {6.25e12, 625000000000000}, {1e13, 1000000000000000}, {5e12 + 5e12, 1000000000000000},
        {9999999999999.99, 999999999999999}, {-9999999999999.99, -999999999999999},
        {0x1p46, 7036874417766400}, {70368744177663.99, 7036874417766399}, {1e16, 1000000000000000000},
        {9e16, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToCents(c.value), c.cents) << c.value;
    EXPECT_EQ(ToCents(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(ToCents(std::numeric_limits<double>::infinity()), 0);
}

TEST(MoneyTest, SumsOfNonBinaryCentsStayExact)
{
    // Adding 0.07 a hundred times as doubles gathers binary error. CentSum must reach exactly 700
    // cents, shown as 7.00.
    CentSum seven;
    for (int i = 0; i < 100; ++i)
        seven.add(0.07);
    EXPECT_EQ(FormatCents(seven.cents()), QStringLiteral("7.00"));
    CentSum dozen;
    for (int i = 0; i < 300; ++i)
        dozen.add(12.34);
    // 300 × 12.34 is 3702.00, so PlainCents drops the zero decimals, and CentsToDouble gives
    // exactly 3702.0.
    EXPECT_EQ(PlainCents(dozen.cents()), QStringLiteral("3702"));
    EXPECT_EQ(CentsToDouble(dozen.cents()), 3702.0);
}

TEST(MoneyTest, FormsShowAtMostTwoDecimals)
{
    struct Case { Cents cents; const char* two; const char* plain; };
    // FormatCents always shows two decimals. PlainCents drops trailing zeros, and the point as
    // well when none remain: 123450 gives 1234.5 and 370200 gives 3702. The last row is min()+1
    // cents, the far negative end.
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

// The engine's cents() is ToCents itself, whatever form the figure comes in.
TEST(MoneyTest, TheEngineCountsAFigureToTheCentAsToCentsDoes)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqldialect::registerFunctions(db);
    // Runs a one-row query and returns its first column as text, or "NULL" for SQL NULL. It also
    // expects that column to be an integer or NULL, so cents() must never yield a real or text.
    const auto one = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sql;
        EXPECT_EQ(sqlite3_step(st), SQLITE_ROW) << sql;
        const std::string text = sqlite3_column_type(st, 0) == SQLITE_NULL
            ? "NULL"
            : reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        EXPECT_TRUE(sqlite3_column_type(st, 0) == SQLITE_NULL || sqlite3_column_type(st, 0) == SQLITE_INTEGER) << sql;
        sqlite3_finalize(st);
        return text;
    };
    // SqlCents only wraps the expression in cents(...). The function itself then rounds like
    // ToCents: -1.005 gives -101, the text '12.34' gives 1234, and NULL stays NULL.
    EXPECT_EQ(SqlCents(QStringLiteral("x")), QStringLiteral("cents(x)"));
    EXPECT_EQ(one("select cents(1.005)"), "101");
    EXPECT_EQ(one("select cents(-1.005)"), "-101");
    EXPECT_EQ(one("select cents(7)"), "700");
    EXPECT_EQ(one("select cents('12.34')"), "1234");
    EXPECT_EQ(one("select cents(NULL)"), "NULL");
    EXPECT_EQ(one("select cents(5e12) + cents(5e12)"), "1000000000000000");
    // The recursive query yields 1 to 100, so cents(0.07) is summed a hundred times: 100 × 7 =
    // 700, which is exact because each term is already an integer.
    EXPECT_EQ(one("select sum(cents(0.07)) from (with recursive n(i) as (select 1 union all select i+1 from n where i<100)"
                  " select i from n)"),
              "700");
    sqlite3_close(db);
}

// A million figures of every kind the program reads (a tenth of them under
// the sanitizers), each rounded by ToCents and by the engine's cents() and
// compared with what Python's decimal module makes of the same double.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kVectorStride = 10;
#else
// Only every kVectorStride-th line of the vector file is kept. Under AddressSanitizer that is
// every tenth line.
constexpr int kVectorStride = 1;
#endif

struct MoneyVector {
    std::string family;
    double value = 0;
    Cents cents = 0;
};

// Removes a leading minus so that the "0x" prefix, which from_chars with chars_format::hex does
// not take, can be skipped. The result is negated afterwards, so "-0x1.8p+1" gives -3.0. If
// parsing fails, value keeps its NaN, which the isfinite assertion then catches.
double fromHex(const std::string& text)
{
    const bool negative = !text.empty() && text[0] == '-';
    const char* p = text.data() + (negative ? 1 : 0);
    if (text.compare(negative ? 1 : 0, 2, "0x") == 0)
        p += 2;
    double value = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(p, text.data() + text.size(), value, std::chars_format::hex);
    return negative ? -value : value;
}

std::vector<MoneyVector> readVectors()
{
    std::vector<MoneyVector> vectors;
    std::ifstream in(PELLORY_MONEY_VECTORS);
    std::string family, hex;
    long long cents = 0;
    // Each line holds family, hex double and expected cents, separated by blanks. Reading stops at
    // the first line that fails to parse. The counter counts every line read, so the lines kept
    // are 0, N, 2N and so on.
    for (long long line = 0; in >> family >> hex >> cents; ++line)
        if (line % kVectorStride == 0)
            vectors.push_back({family, fromHex(hex), cents});
    return vectors;
}

TEST(MoneyProperty, EveryFigureRoundsExactlyToTheCentItsShortestDecimalStandsFor)
{
    const std::vector<MoneyVector> vectors = readVectors();
    // An absent or short file fails here, and the message names its path.
    ASSERT_GE(vectors.size(), 990000u / kVectorStride) << PELLORY_MONEY_VECTORS;

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqldialect::registerFunctions(db);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select cents(?)", -1, &st, nullptr), SQLITE_OK);

    // Only the first ten mismatches of each kind are reported one by one. The totals are checked
    // after the loop.
    int wrong = 0, wrongInSql = 0, centsFigures = 0;
    for (const MoneyVector& v : vectors) {
        ASSERT_TRUE(std::isfinite(v.value)) << v.family;
        const Cents cents = ToCents(v.value);
        if (cents != v.cents && ++wrong <= 10)
            ADD_FAILURE() << v.family << " " << std::hexfloat << v.value << std::defaultfloat << ": ToCents " << cents
                          << ", the decimal figure " << v.cents;
        sqlite3_bind_double(st, 1, v.value);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const Cents engine = sqlite3_column_int64(st, 0);
        // Resetting lets the one prepared statement take the next bound value.
        sqlite3_reset(st);
        if (engine != v.cents && ++wrongInSql <= 10)
            ADD_FAILURE() << v.family << " " << std::hexfloat << v.value << std::defaultfloat << ": cents() " << engine
                          << ", the decimal figure " << v.cents;
        // A "cents" figure is the double that a stored cent value converts to. CentsToDouble of
        // its expected cents must give back that very double, and the figure must lie within
        // kMaxBalanceCents.
        if (v.family == "cents") {
            // What every write stores reads back as the very figure written.
            ++centsFigures;
            EXPECT_LE(std::llabs(v.cents), kMaxBalanceCents);
            EXPECT_EQ(CentsToDouble(v.cents), v.value) << v.cents;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(wrongInSql, 0);
    // Requires enough "cents" figures that the read-back check above really runs.
    EXPECT_GT(centsFigures, 100000 / kVectorStride);
}

} // namespace
} // namespace pellory
