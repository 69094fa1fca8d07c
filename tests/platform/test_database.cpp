/*
 * Tests the Connection wrapper over an encrypted SQLite file: opening with the right key, and
 * refusing a wrong key, a junk file, a missing file or an empty file without writing to any of
 * them. Each fixture test gets a fresh temporary directory, where SetUp creates the file and seeds
 * one row with id 1, the name Alice and the amount 12.5. Other tests cover the connection string
 * format and the shape of a Recordset, with its nulls and numeric flags. Nested Transaction guards
 * are checked to commit or roll back as one, and statements carrying text that cannot be stored
 * are checked to be refused with a readable reason.
 */
#include "platform/Connection.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace pellory;

namespace {

// The key holds a quote, a semicolon and other punctuation, so the connection string must carry it
// through unchanged, as the PasswordOf check shows.
const QString kKey = QStringLiteral("Fk'mvu#301;wev!%#$*^&");

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.path() + QStringLiteral("/Money.DLL");
        Connection c;
        c.Create(Connection::MakeConnString(path, kKey));
        // Only name uses nocase collation; note keeps the default, which the case-insensitive test
        // depends on.
        c.ExecuteScript(QStringLiteral(
            "create table t (id integer primary key, name text collate nocase, amount real, note text);"
            "insert into t values (1, 'Alice', 12.5, 'x');"));
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace

// Comparing the linked library's version with the one compiled against catches a build that picked
// up a different library than its headers.
TEST(SqliteLibrary, LinkedLibraryIsSqlCiphers)
{
    // The system's libsqlite3 has no encryption; linking it by mistake would
    // silently write readable files.
    EXPECT_EQ(linkedSqliteVersion(), compiledSqliteVersion());
    EXPECT_EQ(compiledSqliteVersion(), QStringLiteral("3.15.2"));
}

TEST_F(ConnectionTest, RightKeyOpensAndReads)
{
    Connection c;
    c.Open(Connection::MakeConnString(path, kKey));
    const Recordset rs = c.Execute(QStringLiteral("select name, amount from t"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.at(0, 0).toString(), QStringLiteral("Alice"));
    EXPECT_DOUBLE_EQ(rs.at(0, 1).toDouble(), 12.5);
}

TEST_F(ConnectionTest, WrongOrMissingKeyFailsAtOpenWithEngineError)
{
    // Both a wrong key and no key at all must fail at Open with SQLITE_NOTADB and leave the
    // connection closed, not fail later at the first query.
    for (const QString& key : {QStringLiteral("wrong"), QString()}) {
        Connection c;
        try {
            c.Open(Connection::MakeConnString(path, key));
            FAIL() << "opened with key '" << key.toStdString() << "'";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), SQLITE_NOTADB);
            EXPECT_FALSE(e.description().isEmpty());
        }
        EXPECT_FALSE(c.IsOpen());
    }
}

TEST_F(ConnectionTest, FileIsUnreadableWithoutTheKey)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The raw bytes must lack the plain SQLite header and the seeded name, so the file is
    // encrypted rather than stored as plain text.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("Alice"));
}

TEST_F(ConnectionTest, NotADatabaseAndMissingFileFailAtOpenWithoutWriting)
{
    const QString junk = dir.path() + QStringLiteral("/junk.DLL");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The 4096 bytes of 'z' are compared after the failed Open, so a failed open must not
        // rewrite the file.
        f.write(QByteArray(4096, 'z'));
    }
    Connection c;
    EXPECT_THROW(c.Open(Connection::MakeConnString(junk, kKey)), DbError);
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'z'));

    const QString missing = dir.path() + QStringLiteral("/none.DLL");
    EXPECT_THROW(c.Open(Connection::MakeConnString(missing, kKey)), DbError);
    // Opening a missing path must throw without creating the file.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ConnectionTest, CreateRefusesAnExistingFile)
{
    Connection c;
    EXPECT_THROW(c.Create(Connection::MakeConnString(path, kKey)), DbError);
}

TEST_F(ConnectionTest, CloseAndReopenWithTheSameConnectionString)
{
    Connection c;
    // Open() with no argument uses the ConnectionString field, and the reopen passes that same
    // string back in.
    c.ConnectionString = Connection::MakeConnString(path, kKey);
    c.Open();
    c.Close();
    EXPECT_FALSE(c.IsOpen());
    c.Open(c.ConnectionString);
    EXPECT_EQ(c.Execute(QStringLiteral("select count(*) from t")).at(0, 0).toInt64(), 1);
    // Journal mode delete means the journal file is removed after each transaction, which the
    // rollback test checks by its absence.
    EXPECT_EQ(c.Execute(QStringLiteral("pragma journal_mode")).at(0, 0).toString(), QStringLiteral("delete"));
}

TEST_F(ConnectionTest, ConnectionStringPieces)
{
    const QString cs = Connection::MakeConnString(QStringLiteral("/a b/Money.DLL"), kKey);
    EXPECT_EQ(cs, QStringLiteral("Data Source=/a b/Money.DLL;Persist Security Info=False;Database Password=") + kKey);
    EXPECT_EQ(Connection::DataSourceOf(cs), QStringLiteral("/a b/Money.DLL"));
    EXPECT_EQ(Connection::PasswordOf(cs), kKey);
}

TEST_F(ConnectionTest, RecordsetShapeNullsAndNumericFlags)
{
    Connection c;
    c.Open(Connection::MakeConnString(path, kKey));
    // The second row gets a null name and a null amount, so the null checks at row index 1 have
    // data to read.
    c.ExecuteNonQuery(QStringLiteral("insert into t (id, name) values (2, null)"));
    const Recordset rs = c.Execute(QStringLiteral(
        "select id, name, amount, note, sum(amount) over_all, '7' txt from t group by id order by id"));
    ASSERT_EQ(rs.RecordCount(), 2);
    ASSERT_EQ(rs.FieldCount(), 6);
    EXPECT_EQ(rs.FieldName(4), QStringLiteral("over_all"));
    // FieldIndex matches column names without regard to case: NAME finds name at index 1.
    EXPECT_EQ(rs.FieldIndex(QStringLiteral("NAME")), 1);
    EXPECT_TRUE(rs.IsNumericField(0));
    EXPECT_FALSE(rs.IsNumericField(1));
    EXPECT_TRUE(rs.IsNumericField(2));
    EXPECT_FALSE(rs.IsNumericField(3));
    EXPECT_TRUE(rs.IsNumericField(4));   // computed: judged by its values
    // The column with the text literal '7' holds digits but is not numeric, so the flag must
    // follow the value's type and not whether its text looks like a number.
    EXPECT_FALSE(rs.IsNumericField(5));
    EXPECT_TRUE(rs.at(1, 1).isNull());
    EXPECT_EQ(rs.at(1, 1).toString(), QString());
    EXPECT_TRUE(rs.at(1, QStringLiteral("amount")).isNull());

    Recordset walk = c.Execute(QStringLiteral("select id from t order by id"));
    std::vector<std::int64_t> ids;
    // Walks the rows with the cursor calls MoveFirst, EOF_ and MoveNext instead of at(), which
    // must give the ids in query order.
    for (walk.MoveFirst(); !walk.EOF_(); walk.MoveNext())
        ids.push_back(walk.Fields(0).toInt64());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(ConnectionTest, CaseInsensitiveNamesThroughNocaseColumns)
{
    Connection c;
    c.Open(Connection::MakeConnString(path, kKey));
    // ALICE matches Alice only through the nocase collation on name; the same comparison on note,
    // 'X' against 'x', finds nothing.
    EXPECT_EQ(c.Execute(QStringLiteral("select count(*) from t where name='ALICE'")).at(0, 0).toInt64(), 1);
    EXPECT_EQ(c.Execute(QStringLiteral("select count(*) from t where note='X'")).at(0, 0).toInt64(), 0);
}

TEST_F(ConnectionTest, TransactionKeepsAllOrNothing)
{
    Connection c;
    c.Open(Connection::MakeConnString(path, kKey));
    // A failing statement half-way leaves none of the action's statements.
    try {
        Transaction tx(c);
        c.ExecuteNonQuery(QStringLiteral("insert into t (id, name) values (10, 'a')"));
        c.ExecuteNonQuery(QStringLiteral("update t set amount = amount + 1 where id = 1"));
        // Id 1 already exists, so this insert throws; the guard is never committed, and the
        // earlier insert and the update must vanish with it.
        c.ExecuteNonQuery(QStringLiteral("insert into t (id, name) values (1, 'duplicate')"));
        tx.commit();
        FAIL() << "duplicate key accepted";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.description().isEmpty());
    }
    EXPECT_EQ(c.TransactionDepth(), 0);
    EXPECT_EQ(c.Execute(QStringLiteral("select count(*) from t")).at(0, 0).toInt64(), 1);
    // The amount stays 12.5 and not 13.5, so the update before the failure was undone as well.
    EXPECT_DOUBLE_EQ(c.Execute(QStringLiteral("select amount from t where id=1")).at(0, 0).toDouble(), 12.5);

    // A committed action stays, also after reopening.
    {
        Transaction tx(c);
        c.ExecuteNonQuery(QStringLiteral("insert into t (id, name) values (11, 'b')"));
        {
            // An inner guard commits only its own level; its row persists because the outer guard
            // commits afterwards.
            Transaction inner(c); // a helper's own guard inside the action
            c.ExecuteNonQuery(QStringLiteral("insert into t (id, name) values (12, 'c')"));
            inner.commit();
        }
        tx.commit();
    }
    c.Close();
    c.Open(Connection::MakeConnString(path, kKey));
    // One seeded row plus ids 11 and 12 gives 3, read after a close and a reopen.
    EXPECT_EQ(c.Execute(QStringLiteral("select count(*) from t")).at(0, 0).toInt64(), 3);
}

// A rolled-back action leaves the file byte for byte as it was: an inner
// level rolls back to its savepoint, the outermost ends the transaction, and
// neither rewrites the pages the action touched.
TEST_F(ConnectionTest, ARollbackLeavesTheFileByteIdentical)
{
    // Returns an empty array if the file cannot be read.
    const auto bytes = [this] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    Connection c;
    c.Open(Connection::MakeConnString(path, kKey));
    const QByteArray before = bytes();
    {
        Transaction tx(c);
        c.ExecuteNonQuery(QStringLiteral("update t set amount = amount + 100 where id = 1"));
        {
            Transaction inner(c);
            c.ExecuteNonQuery(QStringLiteral("insert into t (id, name) values (20, 'inner')"));
        } // not committed: rolled back to its savepoint
        EXPECT_EQ(c.Execute(QStringLiteral("select count(*) from t")).at(0, 0).toInt64(), 1);
        // Inside the outer transaction the update is visible, 12.5 plus 100 giving 112.5, while
        // the inner insert is already gone, so the count is 1.
        EXPECT_DOUBLE_EQ(c.Execute(QStringLiteral("select amount from t where id=1")).at(0, 0).toDouble(), 112.5);
    } // not committed: the whole transaction is rolled back
    EXPECT_EQ(c.TransactionDepth(), 0);
    EXPECT_EQ(bytes(), before);
    // No journal file is left behind after the outermost rollback.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    // The connection goes on writing afterwards.
    {
        Transaction tx(c);
        c.ExecuteNonQuery(QStringLiteral("insert into t (id, name) values (21, 'after')"));
        tx.commit();
    }
    EXPECT_EQ(c.Execute(QStringLiteral("select count(*) from t")).at(0, 0).toInt64(), 2);
    // A committed write does change the bytes, so the equality above is not just a file that never
    // changes.
    EXPECT_NE(bytes(), before);
}

TEST_F(ConnectionTest, ErrorsCarryTheEnginesText)
{
    Connection c;
    c.Open(Connection::MakeConnString(path, kKey));
    try {
        c.Execute(QStringLiteral("select nothing from nowhere"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), SQLITE_ERROR);
        // The message must carry the engine's own text, here naming the missing table.
        EXPECT_TRUE(e.description().contains(QStringLiteral("nowhere")));
    }
}

TEST_F(ConnectionTest, AnEmptyFileIsRefusedInWordsAndStaysEmpty)
{
    const QString empty = dir.path() + QStringLiteral("/empty.DLL");
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Connection c;
    try {
        c.Open(Connection::MakeConnString(empty, kKey));
        FAIL() << "an empty file opened";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), SQLITE_NOTADB);
        // The refusal names the byte count and the path, so the user can tell which file is empty.
        EXPECT_TRUE(e.description().contains(QStringLiteral("0 字节"))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(empty));
    }
    EXPECT_FALSE(c.IsOpen());
    // The empty file must stay 0 bytes, and must not be turned into a new database by the failed
    // open.
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

TEST_F(ConnectionTest, ANulInTheTextIsRefusedInWordsAndNothingChanges)
{
    Connection c;
    c.Open(Connection::MakeConnString(path, kKey));
    // A NUL, a lone high and a lone low surrogate (half of "😀" pasted alone).
    const struct {
        QString name;
        QString refusal;
    } bad[] = {
        {QStringLiteral("Bo") + QChar(0) + QStringLiteral("b"), QStringLiteral("空字符")},
        {QStringLiteral("Bo") + QChar(0xD83D) + QStringLiteral("b"), QStringLiteral("代理项")},
        {QStringLiteral("Bob") + QChar(0xDE00), QStringLiteral("代理项")},
    };
    for (const auto& b : bad) {
        // Each bad value is tried in both an update and an insert, after a harmless update in the
        // same transaction that must be rolled back when the statement is refused.
        for (const QString& sql : {QStringLiteral("update t set name='") + b.name + QStringLiteral("' where id=1"),
                                   QStringLiteral("insert into t (id,name) values (2,'") + b.name + QStringLiteral("')")}) {
            try {
                Transaction t(c);
                c.ExecuteNonQuery(QStringLiteral("update t set note='changed'"));
                c.ExecuteNonQuery(sql);
                t.commit();
                FAIL() << "a statement with unstorable text ran";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.description().contains(b.refusal)) << e.description().toStdString();
                // Nothing is being saved when a filter or a sign-in id holds it.
                EXPECT_FALSE(e.description().contains(QStringLiteral("保存"))) << e.description().toStdString();
                // The engine's raw message must not come through in place of the reason in words.
                EXPECT_FALSE(e.description().contains(QStringLiteral("unrecognized")));
            }
        }
    }
    // A whole character outside the basic plane is stored as it is.
    c.ExecuteNonQuery(QStringLiteral("update t set note='a😀' where id=1"));
    EXPECT_EQ(c.Execute(QStringLiteral("select note from t where id=1")).at(0, 0).toString(), QStringLiteral("a😀"));
    c.ExecuteNonQuery(QStringLiteral("update t set note='x' where id=1"));
    const Recordset rs = c.Execute(QStringLiteral("select name, note, (select count(*) from t) from t where id=1"));
    // Alice still named and a single row counted show that none of the refused updates or inserts
    // reached the table.
    EXPECT_EQ(rs.at(0, 0).toString(), QStringLiteral("Alice"));
    EXPECT_EQ(rs.at(0, 1).toString(), QStringLiteral("x"));
    EXPECT_EQ(rs.at(0, 2).toInt64(), 1);
}
