/*
 * Checks two things: the text rewrite that turns left and right calls into forms the engine
 * accepts, and that those functions plus now() run inside a Connection.
 */
#include "platform/Connection.h"
#include "platform/SqlDialect.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pellory;

// A two-argument left(a,n) becomes substr(a, 1, n). The nesting, inner calls and quoted commas
// must be respected when finding the arguments. A one-argument left becomes text_left, and right
// becomes text_right with its arguments unchanged. Joins, literals (including doubled quotes),
// comments, bracketed names, longer identifiers and qualified t.left are left alone.
TEST(SqlDialectRewrite, LeftAndRightCallsOnlyOutsideLiteralsAndJoins)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"select left(acode,2) from act", "select substr(acode, 1, 2) from act"},
        {"where LEFT (OcurrDate, 7)='2026-01'", "where substr(OcurrDate, 1, 7)='2026-01'"},
        {"left(left(a,3), 2)", "substr(substr(a, 1, 3), 1, 2)"},
        {"left(f(a,','),2)", "substr(f(a,','), 1, 2)"},
        {"left(x)", "text_left(x)"},
        {"select Right(x,2)", "select text_right(x,2)"},
        {"a left join b on a.id=b.id", "a left join b on a.id=b.id"},
        {"a LEFT OUTER JOIN b", "a LEFT OUTER JOIN b"},
        {"where name='left(x)' and n=\"left(\"", "where name='left(x)' and n=\"left(\""},
        {"where name='it''s left(' and left(a,1)='b'", "where name='it''s left(' and substr(a, 1, 1)='b'"},
        {"select leftover(a), aleft(b), t.left(c)", "select leftover(a), aleft(b), t.left(c)"},
        {"-- left(x)\nselect left(x,1)", "-- left(x)\nselect substr(x, 1, 1)"},
        {"/* left( */ select 1", "/* left( */ select 1"},
        {"select [left(] from t", "select [left(] from t"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqldialect::rewrite(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// left and right count characters. A length of 0 or below gives empty text, a length past the end
// gives the whole value, and null stays null.
TEST(SqlDialectFunctions, LeftRightAndNowRunInTheEngine)
{
    QTemporaryDir dir;
    Connection c;
    c.Create(Connection::MakeConnString(dir.path() + QStringLiteral("/f.db"), QStringLiteral("k")));
    c.ExecuteScript(QStringLiteral(
        "create table t (d text); insert into t values ('2026-03-15'); insert into t values (null);"
        "insert into t values ('支出项目');"));
    const Recordset rs = c.Execute(QStringLiteral(
        "select left(d,7), right(d,2), left(d,0), left(d,-1), left(d, 99) from t order by rowid"));
    ASSERT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.at(0, 0).toString(), QStringLiteral("2026-03"));
    EXPECT_EQ(rs.at(0, 1).toString(), QStringLiteral("15"));
    EXPECT_EQ(rs.at(0, 2).toString(), QString());
    EXPECT_EQ(rs.at(0, 3).toString(), QString());
    EXPECT_EQ(rs.at(0, 4).toString(), QStringLiteral("2026-03-15"));
    EXPECT_TRUE(rs.at(1, 0).isNull());
    // Characters, not bytes.
    EXPECT_EQ(rs.at(2, 0).toString(), QStringLiteral("支出项目").left(7));
    EXPECT_EQ(c.Execute(QStringLiteral("select left('支出项目',2)")).at(0, 0).toString(), QStringLiteral("支出"));

    // Filtering by month with left() in a WHERE clause.
    EXPECT_EQ(c.Execute(QStringLiteral("select count(*) from t where left(d,7)='2026-03'")).at(0, 0).toInt64(), 1);

    // now() must return local time as yyyy-MM-dd HH:mm:ss, within 5 seconds of the test's clock.
    const QString now = c.Execute(QStringLiteral("select now()")).at(0, 0).toString();
    const QDateTime parsed = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(parsed.isValid()) << now.toStdString();
    EXPECT_LE(std::abs(parsed.secsTo(QDateTime::currentDateTime())), 5);
}
