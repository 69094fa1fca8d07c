// What a user reads when the database file fails: for each common cause, over
// a save, the start-up, a backup and a restore, the first line of the box is a
// Chinese sentence that names the cause; the engine's words come after it.
#include "backuptool/DbRepair.h"
#include "backuptool/DbRestore.h"
#include "backuptool_fixture.h"
#include "core/BackupFile.h"
#include "core/ModMain.h"
#include "platform/Application.h"
#include "platform/DbCause.h"
#include "support/ReadOnlyPath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pellory;
using namespace pellory::test;
using namespace pellory::backuptool;

namespace {

// The six file conditions that the table test sets up; Foreign is a file that is not a database at
// all.
enum class Cause { Busy, ReadOnlyFile, ReadOnlyFolder, DiskFull, Foreign, Damaged };
// The four operations through which each condition is met.
enum class Step { Save, StartUp, Backup, Restore };

// Gives the names used in each case's trace text; the final return covers a value outside the
// enumerators.
const char* nameOf(Cause c)
{
    switch (c) {
    case Cause::Busy: return "busy";
    case Cause::ReadOnlyFile: return "read-only file";
    case Cause::ReadOnlyFolder: return "read-only folder";
    case Cause::DiskFull: return "full disk";
    case Cause::Foreign: return "foreign file";
    case Cause::Damaged: return "damaged file";
    }
    return "";
}

const char* nameOf(Step s)
{
    switch (s) {
    case Step::Save: return "save";
    case Step::StartUp: return "start-up";
    case Step::Backup: return "backup";
    case Step::Restore: return "restore";
    }
    return "";
}

// Another program in the middle of a write: it holds the file's exclusive
// lock until it goes.
class Writer {
public:
    // Opens the file directly through the SQLite C API, apart from the program's Connection, the
    // way a second program would.
    explicit Writer(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        // Single quotes in the key are doubled so the key stays one SQL string literal; without
        // the key, the page-encrypted file cannot be read.
        const QByteArray key = "PRAGMA key = '" + QByteArray(schema::kDbPassword).replace("'", "''") + "'";
        sqlite3_exec(db_, key.constData(), nullptr, nullptr, nullptr);
        // BEGIN EXCLUSIVE takes the write lock at once, and locked() reports whether it did; the
        // busy cases require it.
        locked_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Rolling back and closing releases the lock when the Writer goes out of scope.
    ~Writer()
    {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    bool locked() const { return locked_; }

private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

// Installs the scripted message service for every test and puts the previous one back afterwards.
// Each helper below runs one step against the prepared file and returns the first line the user
// would read.
class FailureCauseTest : public BackupToolTest {
protected:
    void SetUp() override
    {
        BackupToolTest::SetUp();
        isolateInstances();
        previous_ = setMessageService(&boxes);
    }
    void TearDown() override
    {
        // Teardown runs in reverse order of set-up: the message service is restored before the
        // instance ends and the connection closes.
        setMessageService(previous_);
        ModMain::EndInstance();
        DbConnection.Close();
        BackupToolTest::TearDown();
    }

    static QString firstLine(const QString& text)
    {
        // Splits on \n or \r\n, so the first piece is the cause sentence with either line ending;
        // a text without a break comes back whole.
        return text.split(QRegularExpression(QStringLiteral("\r?\n"))).value(0);
    }

    // A write as a record's save runs it: an error leaves the handler and
    // the program shows it.
    QString save()
    {
        // The count taken here lets the check below demand exactly one new box from this save.
        const qsizetype before = boxes.boxes.size();
        const bool ok = guarded([] {
            // The connection is opened here only when the case did not already open it.
            if (!DbConnection.IsOpen())
                DbConnection.Open(ConnString);
            Transaction tx(DbConnection);
            // The Para update reads Para's page, which the damaged case spoils. The
            // 20000-character pinfo row needs new pages, which the full-disk case's page limit
            // refuses. Both writes share one transaction.
            DbConnection.ExecuteNonQuery(QStringLiteral("Update Para Set UseCount=coalesce(UseCount,0)+1"));
            DbConnection.ExecuteNonQuery(QStringLiteral("Insert Into pinfo (pcode,pname) Values ('ZZZ','")
                                         + QString(20000, u'x') + QStringLiteral("')"));
            tx.commit();
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(boxes.boxes.size(), std::size_t(before + 1));
        // When no new box appeared, an empty line is returned, so the test's comparison fails
        // instead of reading an older box.
        return boxes.boxes.size() > std::size_t(before) ? firstLine(boxes.lastText()) : QString();
    }

    QString startUp()
    {
        DbConnection.Close();
        const qsizetype before = boxes.boxes.size();
        // Start-up must end in StartError and show one box; EndInstance is called after it so that
        // the next case can start again.
        EXPECT_EQ(ModMain::Main({.showSplash = false}), ModMain::StartResult::StartError);
        ModMain::EndInstance();
        EXPECT_EQ(boxes.boxes.size(), std::size_t(before + 1));
        return boxes.boxes.size() > std::size_t(before) ? firstLine(boxes.lastText()) : QString();
    }

    QString backUp()
    {
        DbConnection.Close();
        QString error;
        bool copied = false;
        // The copy callback sets copied, and it must never run: the copy is refused before
        // anything is copied.
        EXPECT_FALSE(backup::CopyUnderReadLock(env->dbPath(), [&] { return copied = true; }, 200, &error));
        EXPECT_FALSE(copied);
        return firstLine(error);
    }

    // The file the restore is asked to take is the one in the condition; the
    // database itself is a good one.
    QString restore()
    {
        DbConnection.Close();
        const QString chosen = env->root() + QStringLiteral("/chosen.bak");
        // The file in the condition is moved aside as chosen.bak, and the clean .good copy takes
        // its place, so only the chosen file is bad.
        EXPECT_TRUE(QFile::rename(env->dbPath(), chosen));
        EXPECT_TRUE(QFile::copy(env->dbPath() + QStringLiteral(".good"), env->dbPath()));
        // The restore is given a plain QFile::copy and a fixed time; it must refuse, and the first
        // line of its reason is returned.
        const RestoreResult r = RestoreDatabase(
            chosen, env->dbPath(), [](const QString& s, const QString& t) { return QFile::copy(s, t); },
            QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
        EXPECT_EQ(r.kind, RestoreResult::Refused);
        return firstLine(r.reason);
    }

    ScriptedMessages boxes;
    MessageService* previous_ = nullptr;
};

} // namespace

TEST_F(FailureCauseTest, EveryCommonCauseLeadsItsBoxWithAChineseSentence)
{
    const struct {
        Cause cause;
        Step step;
        // For the restore, words its refusal must hold; for the others the
        // first line is the cause's own sentence.
        const char* restoreWords = nullptr;
    } cases[] = {
        {Cause::Busy, Step::Save},           {Cause::Busy, Step::StartUp},
        {Cause::Busy, Step::Backup},         {Cause::ReadOnlyFile, Step::Save},
        {Cause::ReadOnlyFile, Step::StartUp}, {Cause::ReadOnlyFolder, Step::Save},
        {Cause::ReadOnlyFolder, Step::StartUp}, {Cause::DiskFull, Step::Save},
        {Cause::Foreign, Step::StartUp},     {Cause::Foreign, Step::Backup},
        {Cause::Foreign, Step::Restore, "不是本系统的数据文件"},
        {Cause::Damaged, Step::Save},        {Cause::Damaged, Step::StartUp},
        {Cause::Damaged, Step::Restore, "已损坏"},
    };
    const QString path = env->dbPath();
    // Para's root page is found while the database is still intact and open, and it must lie past
    // page 1 so the damage falls on Para's own page.
    const int paraPage = rootPage(QStringLiteral("Para"));
    const int size = pageSize();
    ASSERT_GT(paraPage, 1);
    DbConnection.Close();
    // These intact bytes are written back at the start of each case, and the .good copy is the one
    // restore() puts in place.
    const QByteArray intact = readAll(path);
    ConnString = env->connString();
    ASSERT_TRUE(QFile::copy(path, path + QStringLiteral(".good")));

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.cause)) + " over a " + nameOf(c.step));
        DbConnection.Close();
        // Every case starts from the intact file, with no chosen.bak left from an earlier case.
        QFile::remove(path);
        writeAll(path, intact);
        QFile::remove(env->root() + QStringLiteral("/chosen.bak"));
        // A save meets a file that turned bad while the program had it open:
        // the connection is opened first where the cause allows it.
        const bool openFirst = c.step == Step::Save && (c.cause == Cause::Busy || c.cause == Cause::DiskFull);
        if (openFirst)
            DbConnection.Open(ConnString);

        std::unique_ptr<Writer> writer;
        std::unique_ptr<ReadOnly> readOnly;
        switch (c.cause) {
        case Cause::Busy:
            // The Writer holds the exclusive lock while the step runs.
            writer = std::make_unique<Writer>(path);
            ASSERT_TRUE(writer->locked());
            break;
        case Cause::ReadOnlyFile:
        case Cause::ReadOnlyFolder:
            // ReadOnly marks the file or the system folder read-only for as long as it lives;
            // where it cannot, done() is false and the test is skipped.
            readOnly = std::make_unique<ReadOnly>(c.cause == Cause::ReadOnlyFile ? path : env->systemDir());
            if (!readOnly->done())
                GTEST_SKIP() << "this file system cannot make a file read-only for the user running the tests";
            break;
        case Cause::DiskFull: {
            // The file may not grow by a page: the engine's own "disk full".
            const qint64 pages = DbConnection.Execute(QStringLiteral("PRAGMA page_count")).at(0, 0).toInt64();
            // The page limit is set on this connection, which is why the full-disk save opens the
            // connection first: a connection opened later would not carry the limit.
            DbConnection.Execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
            break;
        }
        case Cause::Foreign:
            // 300 copies of a line of text make a file of some size that is not a database.
            writeAll(path, QByteArray("这不是数据库\n").repeated(300));
            break;
        case Cause::Damaged:
            // The middle of Para's root page is changed, so reading Para fails.
            damagePage(path, paraPage, size);
            break;
        }

        QString shown;
        switch (c.step) {
        case Step::Save: shown = save(); break;
        case Step::StartUp: shown = startUp(); break;
        case Step::Backup: shown = backUp(); break;
        case Step::Restore: shown = restore(); break;
        }
        // Restore cases only look for words in the refusal; every other step must show the cause's
        // own sentence exactly.
        if (c.restoreWords) {
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.restoreWords))) << shown.toStdString();
        } else {
            // Each Cause maps to one DbCause: the read-only folder to Folder, and the foreign file
            // to NotADatabase.
            DbCause expected = DbCause::Other;
            switch (c.cause) {
            case Cause::Busy: expected = DbCause::Busy; break;
            case Cause::ReadOnlyFile: expected = DbCause::ReadOnlyFile; break;
            case Cause::ReadOnlyFolder: expected = DbCause::Folder; break;
            case Cause::DiskFull: expected = DbCause::DiskFull; break;
            case Cause::Foreign: expected = DbCause::NotADatabase; break;
            case Cause::Damaged: expected = DbCause::Damaged; break;
            }
            EXPECT_EQ(shown, dbCauseSentence(expected)) << boxes.lastText().toStdString();
        }
        // Whatever the step, the line shown must contain Chinese.
        EXPECT_TRUE(hasChinese(shown)) << shown.toStdString();
        DbConnection.Close();
    }
}

TEST(FailureCauseText, TheEngineWordsFollowTheSentenceAndOwnRefusalsStayAsTheyAre)
{
    const struct {
        const char* name;
        int number;
        QString text;
        QString first;
        bool detail;
    } cases[] = {
        {"locked", 5, QStringLiteral("database is locked"), dbCauseSentence(DbCause::Busy), true},
        {"extended busy number", 5 | (2 << 8), QStringLiteral("database is locked"), dbCauseSentence(DbCause::Busy), true},
        {"read-only file", 8, QStringLiteral("attempt to write a readonly database"),
         dbCauseSentence(DbCause::ReadOnlyFile), true},
        {"folder", 14, QStringLiteral("unable to open database file"), dbCauseSentence(DbCause::Folder), true},
        {"full", 13, QStringLiteral("database or disk is full"), dbCauseSentence(DbCause::DiskFull), true},
        {"not a database", 26, QStringLiteral("file is encrypted or is not a database"),
         dbCauseSentence(DbCause::NotADatabase), true},
        {"damaged, known by its words only", -1, QStringLiteral("btreeInitPage() returns error code 11"),
         dbCauseSentence(DbCause::Damaged), true},
        {"missing file", 14, QStringLiteral("找不到数据库文件: /x/Money.DLL"), dbCauseSentence(DbCause::MissingFile), true},
        {"own refusal", 1, QStringLiteral("输入的文字中含有空字符（NUL），请删除后再试。"),
         QStringLiteral("输入的文字中含有空字符（NUL），请删除后再试。"), false},
        {"other engine words", 19, QStringLiteral("UNIQUE constraint failed: IUser.USERID"),
         QStringLiteral("数据库操作出错，这次操作没有完成。"), true},
    };
    // The extended busy number 5 | (2 << 8) is 5 | 512, that is 517, and it still gives the busy
    // sentence. The row with number -1 is known as damage by its words alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first line is the sentence; when detail is true, the second is kDbDetailLead
        // followed by the engine's words unchanged.
        const QStringList lines = dbFailureText(c.number, c.text).split(u'\n');
        EXPECT_EQ(lines.value(0), c.first);
        // When detail is false, the program's own refusal is its own first line, and nothing
        // follows it.
        if (c.detail)
            EXPECT_EQ(lines.value(1), QString::fromUtf16(kDbDetailLead) + c.text);
        else
            EXPECT_EQ(lines.size(), 1);
        // The three-line report keeps its number and description lines.
        const QStringList report = dbErrorReport(c.number, c.text, QStringLiteral("\r\n")).split(QStringLiteral("\r\n"));
        // Split on \r\n, the report has three lines: the first is not checked, the second holds
        // the number and the third the text.
        ASSERT_EQ(report.size(), 3);
        EXPECT_EQ(report[1], QStringLiteral("ErrNumber: ") + QString::number(c.number));
        EXPECT_EQ(report[2], QStringLiteral("ErrDescription:") + c.text);
    }
}

// A system folder nothing can be written into is no program that runs: the
// restore and the repair say what is wrong with the folder and change
// nothing.
TEST_F(FailureCauseTest, AFolderThatCannotBeWrittenIsNotTakenForARunningProgram)
{
    DbConnection.Close();
    const QString path = env->dbPath();
    const QString chosen = env->root() + QStringLiteral("/chosen.bak");
    ASSERT_TRUE(QFile::copy(path, chosen));
    // The file's size is divided into 1024-byte pages, and the last of them is damaged, so the
    // database now differs from the chosen copy.
    const int pages = static_cast<int>(QFileInfo(path).size() / 1024);
    damageFilePage(path, pages, 1024);
    // These damaged bytes must be all that remains after both calls.
    const QByteArray damaged = readAll(path);
    // No program has run here yet: the locks' files are still to be made.
    for (const QString& lock : QDir(env->systemDir()).entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::remove(env->systemDir() + u'/' + lock));
    ReadOnly folder(env->systemDir());
    if (!folder.done())
        GTEST_SKIP() << "this file system cannot make a folder read-only for the user running the tests";
    const QDateTime when(QDate(2024, 5, 1), QTime(9, 0));

    const RestoreResult restored = RestoreDatabase(
        chosen, path, [](const QString& s, const QString& t) { return QFile::copy(s, t); }, when);
    // Lock files that are missing and cannot be made must not be read as another program holding
    // them, and nothing may be restored.
    EXPECT_NE(restored.kind, RestoreResult::ProgramRunning);
    EXPECT_NE(restored.kind, RestoreResult::Restored);
    EXPECT_TRUE(restored.reason.startsWith(dbCauseSentence(DbCause::Folder))) << restored.reason.toStdString();

    // Repair of the same file must also give up, and its message must name the folder.
    const RepairResult repaired = RepairDb(path, when);
    EXPECT_NE(repaired.kind, RepairResult::ProgramRunning);
    EXPECT_NE(repaired.kind, RepairResult::Repaired);
    EXPECT_TRUE(RepairMessage(repaired).contains(dbCauseSentence(DbCause::Folder)))
        << RepairMessage(repaired).toStdString();
    // Neither call changed a byte of the database.
    EXPECT_EQ(readAll(path), damaged);
}

// A first start in a system folder nothing can be written into: the program
// cannot even make its lock beside the database, and says so as it says it
// of the folder elsewhere.
TEST_F(FailureCauseTest, AFirstStartInAFolderThatCannotBeWrittenNamesTheFolder)
{
    DbConnection.Close();
    // ConnString is set so that start-up opens this test's database.
    ConnString = env->connString();
    for (const QString& lock : QDir(env->systemDir()).entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::remove(env->systemDir() + u'/' + lock));
    ReadOnly folder(env->systemDir());
    if (!folder.done())
        GTEST_SKIP() << "this file system cannot make a folder read-only for the user running the tests";
    // Without a writable folder for its lock, start-up must fail with exactly the folder sentence.
    EXPECT_EQ(startUp(), dbCauseSentence(DbCause::Folder)) << boxes.lastText().toStdString();
}
