// Restoring a backup: only a whole keyed database of the system replaces the
// database file, in one step, with the replaced file (and its journal) kept;
// never while the main or the update program runs. And the copy under a read
// lock that both backup commands make.
#include "backuptool/DbRestore.h"
#include "backuptool/ProgramsGuard.h"
#include "backuptool_fixture.h"
#include "core/BackupFile.h"
#include "platform/SettingsStore.h"
#include "platform/WindowFinder.h"
#include "support/OffThread.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <sqlite3.h>

using namespace pellory;
using namespace pellory::backuptool;
using namespace pellory::test;

namespace {

const QDateTime kWhen(QDate(2026, 5, 6), QTime(7, 8, 9));
const QString kKept = QStringLiteral("Money.DLL.replaced-20260506070809");

bool plainCopy(const QString& source, const QString& target)
{
    return QFile::copy(source, target);
}

class RestoreTest : public BackupToolTest {
protected:
    void SetUp() override
    {
        BackupToolTest::SetUp();
        env->exec(QStringLiteral("insert into pinfo (pcode,pname) values ('BK','in the backup')"));
        backup = env->root() + QStringLiteral("/Backup_20260101000000.bak");
        DbConnection.Close();
        ASSERT_TRUE(QFile::copy(env->dbPath(), backup));
        DbConnection.Open(env->connString());
        env->exec(QStringLiteral("insert into pinfo (pcode,pname) values ('LATE','after the backup')"));
        DbConnection.Close();
    }
    QStringList filesBeside() { return QDir(env->systemDir()).entryList(QDir::Files, QDir::Name); }
    QString beside(const QString& name) const { return env->systemDir() + u'/' + name; }
    QString backup;
};

TEST_F(RestoreTest, AGoodBackupReplacesTheDatabaseAndTheOldOneIsKept)
{
    const QByteArray old = readAll(env->dbPath());
    std::vector<QString> targets;
    const RestoreResult r = RestoreDatabase(backup, env->dbPath(),
                                            [&](const QString& s, const QString& t) {
                                                targets.push_back(t);
                                                return plainCopy(s, t);
                                            },
                                            kWhen);
    ASSERT_EQ(r.kind, RestoreResult::Restored) << r.reason.toStdString();
    EXPECT_EQ(readAll(env->dbPath()), readAll(backup));
    EXPECT_EQ(r.keptPath, beside(kKept));
    EXPECT_EQ(readAll(r.keptPath), old);
    EXPECT_EQ(filesBeside(), (QStringList{QStringLiteral("Money.DLL"), kKept}));
    // The copy went to a work file beside the database, never onto it.
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_NE(targets[0], env->dbPath());
    EXPECT_EQ(QFileInfo(targets[0]).absolutePath(), env->systemDir());

    DbConnection.Open(env->connString());
    EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from pinfo where pcode='LATE'")), QStringLiteral("0"));
    EXPECT_EQ(env->scalar(QStringLiteral("select pname from pinfo where pcode='BK'")), QStringLiteral("in the backup"));
}

TEST_F(RestoreTest, AnythingButAWholeSystemDatabaseIsRefusedAndNothingChanges)
{
    const QString dir = env->root();
    const QString text = dir + QStringLiteral("/notes.bak");
    writeAll(text, QByteArray("这不是数据库\n").repeated(200));
    const QString empty = dir + QStringLiteral("/empty.bak");
    writeAll(empty, QByteArray());
    const QString unkeyed = dir + QStringLiteral("/plain.bak");
    {
        sqlite3* plain = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(unkeyed).constData(), &plain), SQLITE_OK);
        sqlite3_exec(plain, "create table IUser(USERID text); insert into IUser values('X')", nullptr, nullptr, nullptr);
        sqlite3_close(plain);
    }
    const QString foreign = dir + QStringLiteral("/foreign.bak");
    {
        Connection c;
        c.Create(schema::connStringFor(foreign));
        c.ExecuteNonQuery(QStringLiteral("create table Recipes (name text)"));
    }
    const QString damaged = dir + QStringLiteral("/damaged.bak");
    {
        QFile::copy(backup, damaged);
        Connection c;
        c.Open(schema::connStringFor(damaged));
        const int size = (int)c.Execute(QStringLiteral("PRAGMA page_size")).at(0, 0).toInt64();
        const int page = (int)c.Execute(QStringLiteral("select rootpage from sqlite_master where name='IUser'")).at(0, 0).toInt64();
        c.Close();
        damagePage(damaged, page, size);
    }
    // A backup whose copy stopped half-way: this system's file, cut short.
    const QString truncated = dir + QStringLiteral("/truncated.bak");
    writeAll(truncated, readAll(backup).left(static_cast<int>(QFileInfo(backup).size() * 2 / 3)));
    const QString link = dir + QStringLiteral("/link.bak");
    ASSERT_EQ(::link(QFile::encodeName(env->dbPath()).constData(), QFile::encodeName(link).constData()), 0);

    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {text, QStringLiteral("不是本系统的数据文件")},
        {empty, QStringLiteral("所选文件是空的（0 字节），不是本系统的数据文件。")},
        {unkeyed, QStringLiteral("无法用数据库密码打开")},
        {foreign, QStringLiteral("其中没有本系统的数据表")},
        {damaged, QStringLiteral("已损坏")},
        {truncated, QStringLiteral("所选文件已损坏")},
        {env->dbPath(), QStringLiteral("就是当前的数据文件")},
        {link, QStringLiteral("就是当前的数据文件")},
        {dir + QStringLiteral("/none.bak"), QStringLiteral("找不到所选文件")},
    };
    const QByteArray before = readAll(env->dbPath());
    for (const auto& c : cases) {
        const RestoreResult r = RestoreDatabase(c.path, env->dbPath(), plainCopy, kWhen);
        EXPECT_EQ(r.kind, RestoreResult::Refused) << c.path.toStdString();
        EXPECT_TRUE(r.reason.contains(c.reason)) << c.path.toStdString() << ": " << r.reason.toStdString();
        // One sentence, not a list of every table the file lacks.
        EXPECT_FALSE(r.reason.contains(u'、')) << r.reason.toStdString();
        EXPECT_EQ(readAll(env->dbPath()), before) << c.path.toStdString();
        EXPECT_EQ(filesBeside(), QStringList{QStringLiteral("Money.DLL")}) << c.path.toStdString();
    }
}

TEST_F(RestoreTest, AFailedCopyLeavesTheDatabaseAndNoWorkFile)
{
    const QByteArray before = readAll(env->dbPath());
    const RestoreResult r = RestoreDatabase(backup, env->dbPath(),
                                            [](const QString& s, const QString& t) {
                                                // Half a file written, then the user cancels.
                                                writeAll(t, readAll(s).left(4096));
                                                return false;
                                            },
                                            kWhen);
    EXPECT_EQ(r.kind, RestoreResult::CopyFailed);
    EXPECT_EQ(readAll(env->dbPath()), before);
    EXPECT_EQ(filesBeside(), QStringList{QStringLiteral("Money.DLL")});
}

// A journal left by a program that stopped half-way through a write belongs
// to the old file: it goes with it, so it is never played into the restored
// file, and the kept file still opens to its last committed state.
TEST_F(RestoreTest, AHotJournalStaysWithTheReplacedFile)
{
    QByteArray midFile, midJournal;
    {
        Connection c;
        c.Open(env->connString());
        Transaction tx(c);
        for (int i = 0; i < 400; ++i)
            c.ExecuteNonQuery(QStringLiteral("insert into PNote (NoteDate,Remark) values ('2026-01-01','%1')")
                                  .arg(QString(300, QChar(u'a' + i % 26))));
        tx.commit();
    }
    const QByteArray committed = readAll(env->dbPath());
    {
        Connection writer;
        writer.Open(env->connString());
        writer.ExecuteNonQuery(QStringLiteral("PRAGMA cache_size = 10"));
        writer.BeginTrans();
        // Far more pages than the cache holds: the engine writes changed
        // pages into the file before the commit, the old ones safe in the
        // journal.
        writer.ExecuteNonQuery(QStringLiteral("update PNote set Remark='%1'").arg(QString(300, u'z')));
        midFile = readAll(env->dbPath());
        midJournal = readAll(env->dbPath() + QStringLiteral("-journal"));
        writer.RollbackTrans();
    }
    ASSERT_FALSE(midJournal.isEmpty());
    ASSERT_NE(midFile.left(committed.size()), committed) << "the file must have been written mid-transaction";
    // The state a crash would leave: the file half-written, its journal beside it.
    writeAll(env->dbPath(), midFile);
    writeAll(env->dbPath() + QStringLiteral("-journal"), midJournal);

    const RestoreResult r = RestoreDatabase(backup, env->dbPath(), plainCopy, kWhen);
    ASSERT_EQ(r.kind, RestoreResult::Restored) << r.reason.toStdString();
    EXPECT_EQ(readAll(env->dbPath()), readAll(backup));
    EXPECT_FALSE(QFile::exists(env->dbPath() + QStringLiteral("-journal")));
    EXPECT_EQ(readAll(r.keptPath), midFile);
    EXPECT_EQ(readAll(r.keptPath + QStringLiteral("-journal")), midJournal);

    {
        Connection restored;
        restored.Open(env->connString());
        EXPECT_EQ(restored.Execute(QStringLiteral("PRAGMA integrity_check")).at(0, 0).toString(), QStringLiteral("ok"));
        EXPECT_EQ(restored.Execute(QStringLiteral("select count(*) from PNote")).at(0, 0).toString(), QStringLiteral("0"));
    }
    EXPECT_EQ(readAll(env->dbPath()), readAll(backup));
    Connection kept;
    kept.Open(schema::connStringFor(r.keptPath));
    EXPECT_EQ(kept.Execute(QStringLiteral("PRAGMA integrity_check")).at(0, 0).toString(), QStringLiteral("ok"));
    EXPECT_EQ(kept.Execute(QStringLiteral("select count(*) from PNote")).at(0, 0).toString(), QStringLiteral("400"));
    EXPECT_EQ(kept.Execute(QStringLiteral("select count(*) from pinfo where pcode='LATE'")).at(0, 0).toString(),
              QStringLiteral("1"));
}

TEST_F(RestoreTest, RefusedWhileTheMainOrUpdateProgramRuns)
{
    const QByteArray before = readAll(env->dbPath());
    const auto refused = [&](const char* what) {
        const RestoreResult r = runOffThread([&] { return RestoreDatabase(backup, env->dbPath(), plainCopy, kWhen); });
        EXPECT_EQ(r.kind, RestoreResult::ProgramRunning) << what;
        EXPECT_TRUE(runOffThread([] { return AnyProgramRunning(); })) << what;
        EXPECT_EQ(readAll(env->dbPath()), before) << what;
        EXPECT_EQ(filesBeside(), QStringList{QStringLiteral("Money.DLL")}) << what;
    };
    for (const char* program : {"Ledvorn", "Brisolt"}) {
        // Its lock: the program may still be showing only its splash.
        windows::InstanceLock lock{QLatin1String(program)};
        ASSERT_TRUE(lock.tryLock());
        refused(program);
    }
    {
        // Its main window with the caption it saved, found without its lock.
        settings::SaveSetting(QStringLiteral("Ledvorn"), QStringLiteral("AppTitle"), QStringLiteral("MDIMain"),
                              QStringLiteral("Pellory 个人理财"));
        QWidget window;
        window.setWindowTitle(QStringLiteral("Pellory 个人理财"));
        new windows::WindowBeacon(&window, QStringLiteral("ThunderRT6MDIForm"));
        refused("main window");
        // A window of that class with another caption is not the main program.
        window.setWindowTitle(QStringLiteral("别的窗口"));
        EXPECT_FALSE(runOffThread([] { return AnyProgramRunning(); }));
    }
    // And with nothing running, the locks the restore held are free again.
    EXPECT_EQ(RestoreDatabase(backup, env->dbPath(), plainCopy, kWhen).kind, RestoreResult::Restored);
    windows::InstanceLock after{QStringLiteral("Ledvorn")};
    EXPECT_TRUE(after.tryLock());
}

class ReadLockTest : public BackupToolTest {};

// The copy runs while a read transaction holds the file: a writer that has
// not yet written the file waits, and the copy shows the last committed state;
// a writer that holds the file keeps the copy from running at all.
TEST_F(ReadLockTest, TheCopyNeverSeesAHalfWrittenFile)
{
    DbConnection.Close();
    const QString target = env->root() + QStringLiteral("/copy.bak");
    Connection writer;
    writer.Open(env->connString());
    writer.ExecuteNonQuery(QStringLiteral("BEGIN IMMEDIATE"));
    writer.ExecuteNonQuery(QStringLiteral("insert into pinfo (pcode,pname) values ('W','pending')"));
    sqlite3_busy_timeout(writer.handle(), 50);
    bool commitRefused = false;
    EXPECT_TRUE(backup::CopyUnderReadLock(env->dbPath(), [&] {
        try {
            writer.ExecuteNonQuery(QStringLiteral("COMMIT"));
        } catch (const DbError& e) {
            commitRefused = e.number() == SQLITE_BUSY;
        }
        return QFile::copy(env->dbPath(), target);
    }));
    EXPECT_TRUE(commitRefused) << "a writer must not commit while the copy reads";
    writer.ExecuteNonQuery(QStringLiteral("COMMIT"));
    {
        Connection copy;
        copy.Open(schema::connStringFor(target));
        EXPECT_EQ(copy.Execute(QStringLiteral("select count(*) from pinfo where pcode='W'")).at(0, 0).toString(),
                  QStringLiteral("0"));
        EXPECT_EQ(copy.Execute(QStringLiteral("PRAGMA integrity_check")).at(0, 0).toString(), QStringLiteral("ok"));
    }

    writer.ExecuteNonQuery(QStringLiteral("BEGIN EXCLUSIVE"));
    writer.ExecuteNonQuery(QStringLiteral("insert into pinfo (pcode,pname) values ('X','half')"));
    int copies = 0;
    QString error;
    EXPECT_FALSE(backup::CopyUnderReadLock(env->dbPath(), [&] { return ++copies > 0; }, 200, &error));
    EXPECT_EQ(copies, 0);
    EXPECT_FALSE(error.isEmpty());
    writer.ExecuteNonQuery(QStringLiteral("ROLLBACK"));

    // A file that is not the database (or no file) is not copied either.
    EXPECT_FALSE(backup::CopyUnderReadLock(env->root() + QStringLiteral("/none"), [&] { return ++copies > 0; }));
    writeAll(env->root() + QStringLiteral("/junk"), QByteArray(4096, 'x'));
    EXPECT_FALSE(backup::CopyUnderReadLock(env->root() + QStringLiteral("/junk"), [&] { return ++copies > 0; }));
    EXPECT_EQ(copies, 0);
}

} // namespace
