#include "platform/Connection.h"
#include "platform/DbCause.h"
#include "platform/DbError.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace pellory;

namespace {

class BoundValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn.Create(Connection::MakeConnString(dir.path() + QStringLiteral("/Money.DLL"), QStringLiteral("k'ey")));
        conn.ExecuteScript(QStringLiteral("create table t (id integer primary key, name text, amount real, v);"));
    }
    int openStatements() const
    {
        int n = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(conn.handle(), nullptr); s; s = sqlite3_next_stmt(conn.handle(), s))
            ++n;
        return n;
    }
    QTemporaryDir dir;
    Connection conn;
};

} // namespace

TEST_F(BoundValues, HostileTextAndNumbersComeBackExactly)
{
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QList<Value> values{
        Value(QStringLiteral("O'Brien \"x\" ''")), Value(QStringLiteral("-5")), Value(QStringLiteral("msum--5")),
        Value(QStringLiteral("1; drop table t; --")), Value(nul), Value(QString(100 * 1024, QChar(u'中'))),
        Value(QStringLiteral("  padded  ")), Value(QString()), Value::null(), Value(std::int64_t{-5}),
        Value(static_cast<qint64>(9007199254740993LL)), Value(-0.01)};
    // v has no type, so each value is kept as the kind it was bound as.
    const QString insert = QStringLiteral("insert into t (id, v) values (?, ?)");
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(conn.ExecuteNonQuery(insert, {i + 1, values[i]}), 1);
    for (int i = 0; i < values.size(); ++i) {
        const Recordset rs = conn.Execute(QStringLiteral("select v from t where id = ?"), {i + 1});
        ASSERT_EQ(rs.RecordCount(), 1);
        const Value got = rs.at(0, 0);
        if (values[i].isNumber())
            EXPECT_EQ(got, values[i]) << i;
        else
            EXPECT_EQ(got.toString(), values[i].toString()) << i;
        EXPECT_EQ(got.isNull(), values[i].isNull()) << i;
    }
    EXPECT_EQ(conn.Execute(QStringLiteral("select count(*) from t")).at(0, 0).toInt64(), values.size());
}

TEST_F(BoundValues, LeftAndNowWorkInBoundStatements)
{
    const Recordset rs = conn.Execute(QStringLiteral("select left(?, 7), length(now())"), {QStringLiteral("2024-05-17")});
    EXPECT_EQ(rs.at(0, 0).toString(), QStringLiteral("2024-05"));
    EXPECT_EQ(rs.at(0, 1).toInt64(), 19);
}

TEST_F(BoundValues, OneStatementTextIsPreparedOnceAndFinalizedOnClose)
{
    const QString sql = QStringLiteral("insert into t (id, name) values (?, ?)");
    const int before = openStatements();
    conn.ExecuteNonQuery(sql, {1, QStringLiteral("a")});
    sqlite3_stmt* first = sqlite3_next_stmt(conn.handle(), nullptr);
    conn.ExecuteNonQuery(sql, {2, QStringLiteral("b")});
    EXPECT_EQ(openStatements(), before + 1);
    EXPECT_EQ(sqlite3_next_stmt(conn.handle(), nullptr), first);
    // Kept statements are reset and unbound: none holds a read open.
    EXPECT_EQ(sqlite3_stmt_busy(first), 0);
    EXPECT_EQ(sqlite3_bind_parameter_count(first), 2);
    EXPECT_EQ(conn.Execute(QStringLiteral("select count(*) from t where ?"), {1}).at(0, 0).toInt64(), 2);
    EXPECT_EQ(openStatements(), before + 2);
    // A statement kept open would make the close fail and leave the file in use.
    conn.Close();
    conn.Open(Connection::MakeConnString(dir.path() + QStringLiteral("/Money.DLL"), QStringLiteral("k'ey")));
    EXPECT_EQ(openStatements(), 0);
    EXPECT_EQ(conn.Execute(QStringLiteral("select count(*) from t where ?"), {1}).at(0, 0).toInt64(), 2);
}

// A kept statement is prepared again by the engine when another program has
// changed the table since; the very first run after the change gives the new
// columns, with a row or without one, and never the old shape.
TEST_F(BoundValues, AKeptSelectAllGivesTheColumnsAnotherConnectionMade)
{
    const QString all = QStringLiteral("select * from t where id >= ? order by id");
    conn.ExecuteNonQuery(QStringLiteral("insert into t (id, name) values (?, ?)"), {1, QStringLiteral("a")});
    ASSERT_EQ(conn.Execute(all, {1}).FieldCount(), 4);
    {
        Connection other;
        other.Open(Connection::MakeConnString(dir.path() + QStringLiteral("/Money.DLL"), QStringLiteral("k'ey")));
        other.ExecuteScript(QStringLiteral("alter table t add column note text default 'n';"));
    }
    Recordset rs = conn.Execute(all, {1});
    ASSERT_EQ(rs.FieldCount(), 5);
    EXPECT_EQ(rs.FieldName(4), QStringLiteral("note"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.at(0, 4).toString(), QStringLiteral("n"));
    EXPECT_EQ(rs.at(0, QStringLiteral("note")).toString(), QStringLiteral("n"));

    // Narrower this time, and no row to read: the shape is still the new one.
    {
        Connection other;
        other.Open(Connection::MakeConnString(dir.path() + QStringLiteral("/Money.DLL"), QStringLiteral("k'ey")));
        other.ExecuteScript(QStringLiteral("drop table t; create table t (id integer primary key, amount real);"));
    }
    rs = conn.Execute(all, {1});
    EXPECT_EQ(rs.RecordCount(), 0);
    ASSERT_EQ(rs.FieldCount(), 2);
    EXPECT_EQ(rs.FieldName(1), QStringLiteral("amount"));
    EXPECT_TRUE(rs.IsNumericField(1));
}

TEST_F(BoundValues, AFailedStatementLeavesTheConnectionUsable)
{
    const QString sql = QStringLiteral("insert into t (id, name) values (?, ?)");
    conn.ExecuteNonQuery(sql, {1, QStringLiteral("a")});
    {
        Transaction t(conn);
        conn.ExecuteNonQuery(sql, {2, QStringLiteral("b")});
        EXPECT_THROW(conn.ExecuteNonQuery(sql, {1, QStringLiteral("again")}), DbError);
    }
    EXPECT_THROW(conn.ExecuteNonQuery(sql, {1}), DbError);                        // too few values
    EXPECT_THROW(conn.ExecuteNonQuery(QStringLiteral("insert into nowhere values (?)"), {1}), DbError);
    EXPECT_THROW(conn.ExecuteNonQuery(QStringLiteral("delete from t where id=?; delete from t"), {1}), DbError);
    EXPECT_EQ(conn.Execute(QStringLiteral("select count(*) from t")).at(0, 0).toInt64(), 1);
    EXPECT_EQ(conn.ExecuteNonQuery(sql, {2, QStringLiteral("c")}), 1);
    EXPECT_EQ(conn.Execute(QStringLiteral("select name from t where id=?"), {2}).at(0, 0).toString(), QStringLiteral("c"));
    EXPECT_EQ(conn.TransactionDepth(), 0);
}

TEST_F(BoundValues, AStreamingQueryTakesBoundValuesAndRefusesTheWrongCount)
{
    const QString quote = QStringLiteral("O'Brien; --");
    conn.ExecuteNonQuery(QStringLiteral("insert into t (id, name) values (?, ?)"), {1, quote});
    conn.ExecuteNonQuery(QStringLiteral("insert into t (id, name) values (?, ?)"), {2, QStringLiteral("other")});
    const int kept = openStatements();   // the insert, kept prepared
    {
        Query q(conn, QStringLiteral("select id, name from t where name = ? order by id"), {quote});
        ASSERT_TRUE(q.Next());
        EXPECT_EQ(q.Field(0).toInt64(), 1);
        EXPECT_EQ(q.Field(1).toString(), quote);
        EXPECT_FALSE(q.Next());
    }
    EXPECT_THROW(Query(conn, QStringLiteral("select id from t where id = ? or id = ?"), {1}), DbError);
    EXPECT_THROW(Query(conn, QStringLiteral("select id from t"), {1}), DbError);
    // Nothing is left prepared by the query or the refused ones.
    EXPECT_EQ(openStatements(), kept);
}

// Half a character cannot be stored: the engine would keep "?" in its place
// without a word. A bound value carrying one is refused with the reason in
// Chinese and nothing is written; a statement streamed into a grid says the
// same of its text, and neither speaks of saving when it only reads.
TEST_F(BoundValues, HalfACharacterIsRefusedInWordsAndNothingIsWritten)
{
    const QString high = QStringLiteral("备注") + QChar(0xD83D) + QStringLiteral("完");
    const QString low = QString(QChar(0xDE00)) + QStringLiteral("x");
    for (const QString& text : {high, low}) {
        SCOPED_TRACE(text.size());
        try {
            conn.ExecuteNonQuery(QStringLiteral("insert into t (id, name) values (?, ?)"), {std::int64_t{1}, text});
            ADD_FAILURE() << "a lone surrogate was stored";
        } catch (const DbError& e) {
            EXPECT_EQ(e.description(), unstorableTextReason(text));
            EXPECT_FALSE(e.description().isEmpty());
        }
        EXPECT_EQ(conn.Execute(QStringLiteral("select count(*) from t")).at(0, 0).toInt64(), 0);
    }
    // A whole pair is a character like any other.
    const QString pair = QStringLiteral("笑") + QChar(0xD83D) + QChar(0xDE00);
    conn.ExecuteNonQuery(QStringLiteral("insert into t (id, name) values (?, ?)"), {std::int64_t{2}, pair});
    EXPECT_EQ(conn.Execute(QStringLiteral("select name from t where id = 2")).at(0, 0).toString(), pair);

    for (const QString& filter : {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), high}) {
        const QString sql = QStringLiteral("select name from t where name like '%") + filter + QStringLiteral("%'");
        try {
            Query rows(conn, sql);
            ADD_FAILURE() << "the filter was run";
        } catch (const DbError& e) {
            EXPECT_EQ(e.description(), unstorableTextReason(sql));
            EXPECT_FALSE(e.description().contains(QStringLiteral("保存"))) << e.description().toStdString();
        }
    }
}
