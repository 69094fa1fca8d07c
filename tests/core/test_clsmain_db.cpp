// ClsMain's database and value members on a real database file.
#include "core/ClsMain.h"
#include "core/Globals.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace pellory;
using pellory::test::DbTest;

namespace {

class ClsMainDb : public DbTest {
protected:
    ClsMain cls;
};

// Each case traces SingleStrConv: blanks at both ends are cut and each single quote then becomes
// two, so "  O'Brien  " gives "O''Brien" and a null or all-blank string gives an empty QString.
TEST(ClsMainValues, SingleStrConvTrimsBlanksAndDoublesQuotes)
{
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("  O'Brien  "), QStringLiteral("O''Brien")},
        {QString(), QString()},
        {QStringLiteral("    "), QString()},
        {QStringLiteral("''"), QStringLiteral("''''")},
        {QStringLiteral("中文 '名'"), QStringLiteral("中文 ''名''")},
        // Only blanks are trimmed: a tab is part of the text.
        {QStringLiteral("\tx "), QStringLiteral("\tx")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClsMainBase::SingleStrConv(c.in), c.out) << c.in.toStdString();
}

// NulltoStr and NulltoInt are checked on the same input: a Null or empty Value gives "" and 0,
// text is trimmed, and the number comes from the leading numeric part, so "3abc" gives 3, "-2.5x"
// gives -2.5 and "abc" gives 0.
TEST(ClsMainValues, NullConversions)
{
    const struct {
        Value in;
        QString text;
        double number;
    } cases[] = {
        {Value::null(), QString(), 0},
        {Value(), QString(), 0},
        {Value(QStringLiteral(" 12.5 ")), QStringLiteral("12.5"), 12.5},
        {Value(QStringLiteral("3abc")), QStringLiteral("3abc"), 3},
        {Value(QStringLiteral("")), QString(), 0},
        {Value(QStringLiteral("abc")), QStringLiteral("abc"), 0},
        {Value(QStringLiteral("-2.5x")), QStringLiteral("-2.5x"), -2.5},
        {Value(7), QStringLiteral("7"), 7},
        {Value(0.25), QStringLiteral("0.25"), 0.25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClsMainBase::NulltoStr(c.in), c.text) << c.text.toStdString();
        // NulltoInt returns fractions such as 12.5 and -2.5 here, so the comparison is on doubles.
        EXPECT_DOUBLE_EQ(ClsMainBase::NulltoInt(c.in), c.number) << c.text.toStdString();
    }
}

// GetNo adds one to the largest code matching the filter and keeps the rightmost width digits,
// zero-padded: "1005" and "0999" give 1006, "9999" at width 4 becomes 10000 and so "0000", and
// "9042" at width 2 becomes 9043 and so "43". "12ab" reads as 12 and gives "0013", and a code with
// no leading digits counts as 0.
TEST_F(ClsMainDb, GetNoIsTheNextCodeAtTheGivenWidth)
{
    const struct {
        QStringList codes;
        qint16 width;
        QString next;
    } cases[] = {
        {{}, 4, QStringLiteral("0001")},
        {{}, 2, QStringLiteral("01")},
        {{QStringLiteral("1005"), QStringLiteral("0999")}, 4, QStringLiteral("1006")},
        {{QStringLiteral("1099")}, 4, QStringLiteral("1100")},
        {{QStringLiteral("9999")}, 4, QStringLiteral("0000")},
        {{QStringLiteral("ABCD")}, 4, QStringLiteral("0001")},
        {{QStringLiteral("12ab")}, 4, QStringLiteral("0013")},
        {{QStringLiteral("9042")}, 2, QStringLiteral("43")},
        {{QStringLiteral("0001")}, 7, QStringLiteral("0000002")},
        {{QStringLiteral("1")}, 8, QStringLiteral("00000002")},
    };
    for (const auto& c : cases) {
        // The table is rebuilt for every case, so codes from an earlier case never reach the next
        // one.
        env->exec(QStringLiteral("drop table if exists codes; create table codes (code text, grp text)"));
        for (const QString& code : c.codes)
            env->exec(QStringLiteral("insert into codes values ('%1', 'g')").arg(code));
        // This code in another group is larger than any case's codes, yet no expected result comes
        // from it, which shows the filter text does narrow the search.
        env->exec(QStringLiteral("insert into codes values ('9999999', 'other')"));
        EXPECT_EQ(cls.GetNo(QStringLiteral("codes"), QStringLiteral("code"), QStringLiteral("grp='g'"), c.width), c.next)
            << c.codes.join(u',').toStdString() << " width " << c.width;
    }
}

TEST_F(ClsMainDb, GetNoOnTheCodeTable)
{
    // The serial runs on from the group's largest code, deleted codes included.
    env->exec(QStringLiteral("insert into act (acode, aname, SYS, RecStatus) values ('1098', 'x', '1', 'D')"));
    EXPECT_EQ(cls.GetNo(QStringLiteral("act"), QStringLiteral("acode"), QStringLiteral("left(acode,2)='10'"), 4),
              QStringLiteral("1099"));
    // No act code starts with "55", so the serial starts at 0001 as on an empty group.
    EXPECT_EQ(cls.GetNo(QStringLiteral("act"), QStringLiteral("acode"), QStringLiteral("left(acode,2)='55'"), 4),
              QStringLiteral("0001"));
}

// GetDtlID gives one more than the largest ID in Tbl_InExData and 1 on an empty table; with IDs 1
// and 41 the deleted 41 still counts, so the next is 42.
TEST_F(ClsMainDb, GetDtlIDCountsDeletedRows)
{
    EXPECT_EQ(cls.GetDtlID(), 1);
    env->exec(QStringLiteral("insert into Tbl_InExData (ID, RecStatus) values (1, ''), (41, 'D')"));
    EXPECT_EQ(cls.GetDtlID(), 42);
}

TEST_F(ClsMainDb, GetFieldValueTellsNoRowFromEmptyText)
{
    env->exec(QStringLiteral("create table v (t text, n real); insert into v values ('  abc  ', 12.5), (null, 7)"));
    // The cases tell three outcomes apart: a null query or no row gives an empty Value, a Null
    // field gives a non-empty Value reading "", and a text value comes back trimmed. The last two
    // cases show that only the first field of the first row is returned: "order by n desc" yields
    // 12.5, and "select n, t" yields n's 7.
    const struct {
        QString sql;
        bool empty;
        QString text;
    } cases[] = {
        {QString(), true, QString()},
        {QStringLiteral("select t from v where 0"), true, QString()},
        {QStringLiteral("select t from v where n=7"), false, QString()},
        {QStringLiteral("select t from v where n=12.5"), false, QStringLiteral("abc")},
        {QStringLiteral("select n from v order by n desc"), false, QStringLiteral("12.5")},
        {QStringLiteral("select n, t from v where n=7"), false, QStringLiteral("7")},
    };
    for (const auto& c : cases) {
        const Value v = cls.GetFieldValue(c.sql);
        EXPECT_EQ(v.isEmpty(), c.empty) << c.sql.toStdString();
        EXPECT_FALSE(v.isNull()) << c.sql.toStdString();
        EXPECT_EQ(v.toString(), c.text) << c.sql.toStdString();
    }
    // Empty reads as "" and as 0 alike.
    EXPECT_EQ(cls.GetFieldValue(QStringLiteral("select t from v where 0")).toDouble(), 0.0);
    // An unknown column is not turned into an empty result; the DbError reaches the caller.
    EXPECT_THROW(cls.GetFieldValue(QStringLiteral("select nosuch from v")), DbError);
}

// DataExist looks for a value in one column, with an optional extra condition: "0101" is in act
// but not as a deleted row, so adding RecStatus='D' makes it false. isExist asks only whether a
// whole query returns any row.
TEST_F(ClsMainDb, DataExistAndIsExist)
{
    EXPECT_TRUE(cls.DataExist(QStringLiteral("act"), QStringLiteral("acode"), QStringLiteral("0101"), QString()));
    EXPECT_FALSE(cls.DataExist(QStringLiteral("act"), QStringLiteral("acode"), QStringLiteral("0101"),
                               QStringLiteral("RecStatus='D'")));
    EXPECT_FALSE(cls.DataExist(QStringLiteral("act"), QStringLiteral("acode"), QStringLiteral("nosuch"), QString()));
    // A quote in the value is part of the value, never of the statement.
    EXPECT_FALSE(cls.DataExist(QStringLiteral("act"), QStringLiteral("acode"), QStringLiteral("x' or '1'='1"), QString()));
    EXPECT_FALSE(cls.DataExist(QStringLiteral("act"), QStringLiteral("acode"), QStringLiteral("O'Brien"), QString()));
    EXPECT_TRUE(cls.isExist(QStringLiteral("select * from IUser where USERID='admin'")));
    EXPECT_FALSE(cls.isExist(QStringLiteral("select * from IUser where USERID='nobody'")));
}

// The text is read back in the same format and may differ from the local clock by up to five
// seconds, which covers a slow run and a second boundary.
TEST_F(ClsMainDb, GetServerTimeIsTheLocalClockInItsFormat)
{
    const QString t = cls.GetServerTime();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$")).match(t).hasMatch())
        << t.toStdString();
    const QDateTime read = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_LE(std::abs(read.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(ClsMainDb, GetBillRateConvertsBetweenLiveRates)
{
    // The rate of 2003 is marked deleted first, so in the cases below it must behave like an
    // unknown code.
    env->exec(QStringLiteral("update BillRate set RecStatus='D' where Acode='2003'"));
    // GetBillRate(a, b) is a's rate over b's: 2002 against 2001 gives 7.1, the reverse 1/7.1, and
    // a code against itself 1. An unknown or deleted code on either side gives 0.
    const struct {
        QString a, b;
        double rate;
    } cases[] = {
        {QStringLiteral("2002"), QStringLiteral("2001"), 7.1},
        {QStringLiteral("2001"), QStringLiteral("2002"), 1 / 7.1},
        {QStringLiteral("2002"), QStringLiteral("2002"), 1},
        {QStringLiteral("2001"), QStringLiteral("9999"), 0},
        {QStringLiteral("9999"), QStringLiteral("2001"), 0},
        {QStringLiteral("2003"), QStringLiteral("2001"), 0},
        {QStringLiteral("2001"), QStringLiteral("2003"), 0},
        // A code with a quote stays one literal: no row, no SQL error.
        {QStringLiteral("2002"), QStringLiteral("x' or Acode='2001"), 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(cls.GetBillRate(c.a, c.b), c.rate, 1e-12) << c.a.toStdString() << " / " << c.b.toStdString();
}

TEST_F(ClsMainDb, BillTypesOfAccounts)
{
    // Accounts 1 and 2 share bill 2001 and account 3 has 2002. GetBillType gives "" for an unknown
    // ID. ChkBillType therefore treats two unknown IDs (98, 99) as the same type, but a known and
    // an unknown ID (1, 99) as different.
    env->exec(QStringLiteral("insert into AccountInfo (ID, AName, Bill, UserID) values "
                             "(1, 'a', '2001', 'ADMIN'), (2, 'b', '2001', 'ADMIN'), (3, 'c', '2002', 'ADMIN')"));
    EXPECT_EQ(cls.GetBillType(3), QStringLiteral("2002"));
    EXPECT_EQ(cls.GetBillType(99), QString());
    const struct {
        qint32 a, b;
        bool same;
    } cases[] = {{1, 2, true}, {1, 3, false}, {98, 99, true}, {1, 99, false}};
    for (const auto& c : cases)
        EXPECT_EQ(cls.ChkBillType(c.a, c.b), c.same) << c.a << "," << c.b;
}

// Each row becomes its first field with two decimals, half rounded up (2.345 to 2.35), then its
// second field trimmed; rows are joined by "、". A Null on either side is left out, text in the
// number field stays as it is ("abc"), and no rows give "".
TEST_F(ClsMainDb, GetMultiRowInOneRowJoinsAmountsAndTexts)
{
    const struct {
        QString sql, line;
    } cases[] = {
        {QStringLiteral("select 56.5, 'A' union all select 20, 'B'"), QStringLiteral("56.50A、20.00B")},
        {QStringLiteral("select 12345678901.5, ' 元 '"), QStringLiteral("12345678901.50元")},
        {QStringLiteral("select 2.345, 'X'"), QStringLiteral("2.35X")},
        {QStringLiteral("select -3, 'Y'"), QStringLiteral("-3.00Y")},
        {QStringLiteral("select null, 'Z' union all select 'abc', null"), QStringLiteral("Z、abc")},
        {QStringLiteral("select 1, 'A' where 0"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cls.GetMultiRowInOneRow(DbConnection.Execute(c.sql)), c.line) << c.sql.toStdString();
}

} // namespace
