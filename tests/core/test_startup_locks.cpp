// The shared connection meeting another program that holds the file: a save
// waits for the other program's lock, whether it has only begun writing
// (RESERVED) or is committing (EXCLUSIVE), and goes on once the lock goes;
// one that waits longer than the time-out ends with the busy sentence after
// that wait and leaves nothing of itself behind.
//
// The other program lets go only once the connection under test reports
// through its busy handler that it is waiting: nothing here depends on how
// fast the machine is.
#include "core/Globals.h"
#include "platform/DbCause.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace pellory;
using pellory::test::TestEnv;

namespace {

// Another program on its own thread: it takes its lock with begin, changes a
// row, and commits when released (or, at the latest, after a minute, so a
// failing test cannot hang).
class LockHolder {
public:
    LockHolder(const QString& connString, const char* begin)
    {
        thread_ = std::thread([this, connString, begin] {
            Connection other;
            other.Open(connString);
            other.ExecuteNonQuery(QString::fromLatin1(begin));
            other.ExecuteNonQuery(QStringLiteral("update Para set UseCount = coalesce(UseCount,0) + 100"));
            std::unique_lock<std::mutex> lock(mutex_);
            holding_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(60), [this] { return released_; });
            lock.unlock();
            other.ExecuteNonQuery(QStringLiteral("COMMIT"));
        });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(30), [this] { return holding_; });
    }
    ~LockHolder()
    {
        release();
        thread_.join();
    }
    bool holding()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return holding_;
    }
    void release()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool released_ = false;
};

// Notes how long the shared connection has waited, and lets the holder go
// once it has waited releaseAfterMs (never, when negative).
class WaitWatch {
public:
    explicit WaitWatch(LockHolder* holder = nullptr, qint64 releaseAfterMs = -1)
    {
        Connection::SetBusyObserver([this, holder, releaseAfterMs](const Connection& waiting, qint64 waitedMs) {
            if (&waiting != &DbConnection)
                return;
            longest = std::max<qint64>(longest, waitedMs);
            if (holder && releaseAfterMs >= 0 && waitedMs >= releaseAfterMs)
                holder->release();
        });
    }
    ~WaitWatch() { Connection::SetBusyObserver(nullptr); }
    std::atomic<qint64> longest{-1};
};

class HeldLockTest : public ::testing::Test {
protected:
    void SetUp() override { env = std::make_unique<TestEnv>(); }
    void TearDown() override
    {
        DbConnection.SetBusyTimeout(Connection::kBusyTimeoutMs);
        env.reset();
    }
    // A save as every window makes one: it reads first (a new id is the
    // largest plus one), then writes two rows in one transaction.
    void save()
    {
        Transaction tx(DbConnection);
        const qint64 next = DbConnection.Execute(QStringLiteral("select count(*) from pinfo")).at(0, 0).toInt64() + 1;
        DbConnection.ExecuteNonQuery(QStringLiteral("insert into pinfo (pcode, pname) values (?, ?)"),
                                     {QStringLiteral("N%1").arg(next), QStringLiteral("saved")});
        DbConnection.ExecuteNonQuery(QStringLiteral("update Para set UseCount = coalesce(UseCount,0) + 1"));
        tx.commit();
    }
    qint64 useCount() { return env->scalar(QStringLiteral("select coalesce(UseCount,0) from Para")).toLongLong(); }
    QString savedRows() { return env->scalar(QStringLiteral("select count(*) from pinfo where pname='saved'")); }

    std::unique_ptr<TestEnv> env;
};

const struct {
    const char* lock;
    const char* begin;
} kHolders[] = {
    {"RESERVED (has begun writing)", "BEGIN IMMEDIATE"},
    {"EXCLUSIVE (is committing)", "BEGIN EXCLUSIVE"},
};

TEST_F(HeldLockTest, ASaveWaitsForTheOtherProgramAndSucceeds)
{
    for (const auto& h : kHolders) {
        SCOPED_TRACE(h.lock);
        const qint64 before = useCount();
        LockHolder holder(env->connString(), h.begin);
        ASSERT_TRUE(holder.holding());
        // The lock goes once the save has been waiting for it a while.
        WaitWatch watch(&holder, 1000);
        ASSERT_NO_THROW(save());
        EXPECT_GE(watch.longest.load(), 1000) << "the save must have waited for the lock";
        EXPECT_EQ(savedRows().toInt(), &h - kHolders + 1);
        EXPECT_EQ(DbConnection.TransactionDepth(), 0);
        // Both programs' changes are in.
        holder.release();
        EXPECT_EQ(useCount(), before + 101) << "the other program's change and the save's";
    }
}

TEST_F(HeldLockTest, ALockHeldPastTheTimeOutEndsTheSaveWithTheSentenceAndNothingSaved)
{
    DbConnection.SetBusyTimeout(700);
    for (const auto& h : kHolders) {
        SCOPED_TRACE(h.lock);
        const qint64 before = useCount();
        const QString rows = savedRows();
        {
            LockHolder holder(env->connString(), h.begin);
            ASSERT_TRUE(holder.holding());
            WaitWatch watch;
            try {
                save();
                ADD_FAILURE() << "the save went through a held lock";
            } catch (const DbError& e) {
                EXPECT_EQ(dbCauseOf(e), DbCause::Busy) << e.description().toStdString();
                EXPECT_TRUE(dbFailureText(e).startsWith(dbCauseSentence(DbCause::Busy)));
                // The sentence says it waited: it did, the whole time-out.
                EXPECT_GE(watch.longest.load(), 700);
            }
            EXPECT_EQ(DbConnection.TransactionDepth(), 0);
            holder.release();
        }
        EXPECT_EQ(savedRows(), rows) << "nothing of the save stays";
        EXPECT_EQ(useCount(), before + 100) << "only the other program's change";
    }
    // And the connection saves again once the file is free.
    EXPECT_NO_THROW(save());
}

// The same with the other program a real one: the database shell, holding
// its lock until it is told to commit.
TEST_F(HeldLockTest, ASaveWaitsForTheDatabaseShellsLock)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty())
        GTEST_SKIP() << "the sqlcipher shell is not installed";
    for (const auto& h : kHolders) {
        SCOPED_TRACE(h.lock);
        const qint64 before = useCount();
        QProcess other;
        other.start(shell, {QStringLiteral("-batch"), env->dbPath()});
        ASSERT_TRUE(other.waitForStarted(10000));
        other.write("PRAGMA key = \"" + Connection::PasswordOf(env->connString()).toUtf8() + "\";\n"
                    + QByteArray(h.begin) + ";\nupdate Para set UseCount = coalesce(UseCount,0) + 100;\nselect 'held';\n");
        QByteArray said;
        while (!said.contains("held") && other.waitForReadyRead(10000))
            said += other.readAllStandardOutput();
        ASSERT_TRUE(said.contains("held")) << said.constData() << other.readAllStandardError().constData();

        bool told = false;
        qint64 longest = -1;
        Connection::SetBusyObserver([&](const Connection& waiting, qint64 waitedMs) {
            if (&waiting != &DbConnection)
                return;
            longest = std::max(longest, waitedMs);
            if (!told && waitedMs >= 1000) {
                told = true;
                other.write("COMMIT;\n.quit\n");
                other.waitForBytesWritten(5000);
            }
        });
        EXPECT_NO_THROW(save());
        Connection::SetBusyObserver(nullptr);
        EXPECT_TRUE(told);
        EXPECT_GE(longest, 1000);
        EXPECT_TRUE(other.waitForFinished(10000));
        EXPECT_EQ(useCount(), before + 101);
    }
}

// A transaction begun inside another keeps to savepoints: the inner one's
// rollback undoes only its own part.
TEST_F(HeldLockTest, NestedTransactionsStillUndoOnlyTheirOwnPart)
{
    const qint64 before = useCount();
    {
        Transaction outer(DbConnection);
        DbConnection.ExecuteNonQuery(QStringLiteral("update Para set UseCount = coalesce(UseCount,0) + 1"));
        {
            Transaction inner(DbConnection);
            DbConnection.ExecuteNonQuery(QStringLiteral("update Para set UseCount = coalesce(UseCount,0) + 10"));
        }
        {
            Transaction inner(DbConnection);
            DbConnection.ExecuteNonQuery(QStringLiteral("update Para set UseCount = coalesce(UseCount,0) + 100"));
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(useCount(), before + 101);
    {
        Transaction outer(DbConnection);
        DbConnection.ExecuteNonQuery(QStringLiteral("update Para set UseCount = 0"));
    }
    EXPECT_EQ(useCount(), before + 101);
    EXPECT_EQ(DbConnection.TransactionDepth(), 0);
}

} // namespace
