// Start-up of the main program: the single-instance check, the splash, the
// shared connection, the web address, the start counter and the error boxes.
#include "core/MDIMain.h"
#include "core/ModMain.h"
#include "core/Schema.h"
#include "core/frmSplash.h"
#include "platform/DbCause.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/WindowFinder.h"
#include "support/InstanceScope.h"
#include "support/KeyTyping.h"
#include "support/ScriptedMessages.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <QElapsedTimer>

using namespace pellory;
using pellory::test::ScriptedMessages;
using pellory::test::TestEnv;
using ModMain::StartResult;

namespace {

// The caption the main window must show after handover and must save as the AppTitle setting.
const QString kCaption = QStringLiteral("Pellory【Version 1.0.0】");

// Returns the first splash among the top-level widgets whose hidden flag is not set, or nullptr.
// Tests use nullptr to show the splash has gone.
frmSplash* openSplash()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<frmSplash*>(w); s && !s->testAttribute(Qt::WA_WState_Hidden))
            return s;
    return nullptr;
}

// Widgets released with deleteLater are destroyed only when DeferredDelete events are delivered.
// Tests call this before checking that the splash no longer exists.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class StartupTest : public ::testing::Test {
protected:
    // Clears the globals that ModMain::Main fills, so a value left by an earlier test cannot
    // satisfy a check here.
    void SetUp() override
    {
        test::isolateInstances();
        WebSite.clear();
        DbFilePath.clear();
        ConnString.clear();
    }
    // Removes every splash, unloads the main window, ends the instance and closes the shared
    // connection before the environment and its files are destroyed.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmSplash*>(w))
                delete w;
        MDIMain::unload();
        ModMain::EndInstance();
        DbConnection.Close();
        env.reset();
    }
    void makeEnv(bool withDatabase = true) { env = std::make_unique<TestEnv>(withDatabase); }
    // Opens a separate connection instead of the shared one. It returns "(no row)" when Para is
    // empty, so a missing row shows in the failure text instead of a read past the end.
    QString useCount()
    {
        Connection c;
        c.Open(env->connString());
        const Recordset rs = c.Execute(QStringLiteral("select UseCount from Para"));
        return rs.RecordCount() ? rs.at(0, 0).toString() : QStringLiteral("(no row)");
    }
    // Every file in the system folder but the programs' lock files, which
    // lie there by design.
    QStringList systemFolderFiles() const
    {
        // Hidden files are listed because the lock files start with a dot.
        QStringList files = QDir(env->systemDir()).entryList(QDir::Files | QDir::Hidden);
        files.removeIf([](const QString& f) { return f.startsWith(QLatin1String(".pellory-")) && f.endsWith(QLatin1String(".lock")); });
        return files;
    }

    // Made per test by makeEnv. boxes collects every message box shown during the test.
    std::unique_ptr<TestEnv> env;
    ScriptedMessages boxes;
};

TEST_F(StartupTest, OpensTheSharedConnectionReadsTheWebAddressAndCountsTheStart)
{
    makeEnv();
    // Closed first, so the test sees Main open the shared connection itself.
    DbConnection.Close();
    ASSERT_EQ(ModMain::Main(), StartResult::Running);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(DbConnection.IsOpen());
    EXPECT_EQ(DbFilePath, env->dbPath());
    EXPECT_EQ(ConnString, QStringLiteral("Data Source=") + env->dbPath()
                              + QStringLiteral(";Persist Security Info=False;Database Password=")
                              + QLatin1String(schema::kDbPassword));
    EXPECT_EQ(WebSite, QStringLiteral("https://pellory.example/"));
    // The first start raises UseCount from 0 to 1.
    EXPECT_EQ(useCount(), QStringLiteral("1"));
    // Nobody is signed in and the main window waits for the splash.
    EXPECT_EQ(MainCls().PubLoginID(), QString());
    EXPECT_EQ(MDIMain::loaded(), nullptr);

    frmSplash* splash = openSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->lblProductName->text(), QStringLiteral("Pellory"));
    EXPECT_EQ(splash->lblVersion->text(), QStringLiteral("Version 1.0.0"));
    // The licence label ends with the logon user name, which must not be empty.
    EXPECT_TRUE(splash->lblLicenseTo->text().endsWith(frmSplash::LogonUserName()));
    EXPECT_FALSE(frmSplash::LogonUserName().isEmpty());
    EXPECT_EQ(splash->Timer1->interval(), 1000);
    EXPECT_TRUE(splash->Timer1->isActive());

    // The next start of the program counts again.
    delete splash;
    // Ends the instance so the next Main runs as a first copy; the splash was deleted before
    // handover, so no main window loaded.
    ModMain::EndInstance();
    // The designated initializer turns the splash off for this start.
    ASSERT_EQ(ModMain::Main({.showSplash = false}), StartResult::Running);
    EXPECT_EQ(useCount(), QStringLiteral("2"));
}

// A file made by an earlier release counts money with the views it was made
// with; from the start on, it counts with the views of a new file.
TEST_F(StartupTest, AFileMadeBeforeCountsWithTheViewsOfANewFileFromTheStart)
{
    // Replaces VsaveTotal with a view built on the older rounding formula, the way an earlier
    // release stored it.
    makeEnv();
    DbConnection.Close();
    {
        // The scope closes this connection before Main opens the file.
        Connection older;
        older.Open(env->connString());
        older.ExecuteNonQuery(QStringLiteral("DROP VIEW VsaveTotal"));
        older.ExecuteNonQuery(QStringLiteral(
            "CREATE VIEW VsaveTotal AS SELECT I.UserID AS UserID,"
            " coalesce(sum(cast(round(I.Msum * 100 * (1 + 8e-16)) AS INTEGER)), 0) / 100.0 AS SAll,"
            " coalesce(C.aname, I.Bill) AS Bill FROM AccountInfo I LEFT JOIN act C ON C.acode = I.Bill"
            " WHERE (I.RecStatus <> 'D' OR I.RecStatus IS NULL) GROUP BY I.UserID, I.Bill"));
    }
    ASSERT_EQ(ModMain::Main({.showSplash = false}), StartResult::Running);
    EXPECT_TRUE(boxes.boxes.empty());
    // No stored definition keeps the old factor after start-up.
    EXPECT_EQ(DbConnection.Execute(QStringLiteral("select count(*) from sqlite_master where sql like '%8e-16%'"))
                  .at(0, 0)
                  .toInt64(),
              0);
    // Two stored definitions now read I.Msum through cents().
    EXPECT_EQ(DbConnection.Execute(QStringLiteral("select count(*) from sqlite_master where sql like '%cents(I.Msum)%'"))
                  .at(0, 0)
                  .toInt64(),
              2);
}

TEST_F(StartupTest, ACounterRowThatIsMissingIsAdded)
{
    makeEnv();
    // With Para emptied, Main adds the row and counts this start as 1.
    env->exec(QStringLiteral("delete from Para"));
    ASSERT_EQ(ModMain::Main({.showSplash = false}), StartResult::Running);
    EXPECT_EQ(useCount(), QStringLiteral("1"));
}

TEST_F(StartupTest, AMissingWebRowLeavesTheAddressEmpty)
{
    makeEnv();
    env->exec(QStringLiteral("delete from pinfo where pcode='WEB'"));
    // The stale value shows that Main clears the address when the row is missing, without a box
    // and without skipping the count.
    WebSite = QStringLiteral("stale");
    ASSERT_EQ(ModMain::Main({.showSplash = false}), StartResult::Running);
    EXPECT_EQ(WebSite, QString());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(useCount(), QStringLiteral("1"));
}

// The three cases below show the join: a folder without a trailing slash, one with it, and the
// root "/".
TEST_F(StartupTest, DatabasePathHasOneSeparator)
{
    const struct {
        QString folder, path;
    } cases[] = {
        {QStringLiteral("/home/u/.local/share/pellory/system"), QStringLiteral("/home/u/.local/share/pellory/system/Money.DLL")},
        {QStringLiteral("/home/u/system/"), QStringLiteral("/home/u/system/Money.DLL")},
        {QStringLiteral("/"), QStringLiteral("/Money.DLL")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModMain::DbFilePathFor(c.folder), c.path);

    makeEnv();
    // PELLORY_HOME with a trailing slash must still give the environment's path, with no doubled
    // separator.
    setenv("PELLORY_HOME", (env->root() + QStringLiteral("/win/")).toUtf8().constData(), 1);
    ASSERT_EQ(ModMain::Main({.showSplash = false}), StartResult::Running);
    EXPECT_EQ(DbFilePath, env->dbPath());
    EXPECT_FALSE(DbFilePath.contains(QStringLiteral("//")));
}

// Without a database, Main shows a single box and ends with nothing created and the instance lock
// released.
TEST_F(StartupTest, AMissingDatabaseEndsAfterTheThreeLineBoxWithNothingWritten)
{
    makeEnv(false);
    ASSERT_EQ(ModMain::Main(), StartResult::StartError);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The lines are split on CRLF.
    const QStringList lines = boxes.boxes[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << boxes.boxes[0].text.toStdString();
    // The cause in a sentence first, then the engine's number and words.
    EXPECT_EQ(lines[0], dbCauseSentence(DbCause::MissingFile));
    // 14 is SQLite's SQLITE_CANTOPEN code.
    EXPECT_EQ(lines[1], QStringLiteral("ErrNumber: 14"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("ErrDescription:")));
    EXPECT_GT(lines[2].size(), QStringLiteral("ErrDescription:").size());
    EXPECT_EQ(boxes.boxes[0].style, mb::Exclamation);
    EXPECT_EQ(boxes.boxes[0].title, appTitle());

    EXPECT_FALSE(QFile::exists(env->dbPath()));
    // The system folder stays empty, apart from lock files.
    EXPECT_TRUE(systemFolderFiles().isEmpty());
    EXPECT_FALSE(DbConnection.IsOpen());
    flushDeletes();
    EXPECT_EQ(openSplash(), nullptr);
    // The program has ended: a later start is a first copy again.
    windows::InstanceLock lock(QLatin1String(ModMain::kProgramName));
    // The lock can be taken only because the failed start released it.
    EXPECT_TRUE(lock.tryLock());
}

// Records whether the splash (which could still hand over to the main
// window) is around while a box is up.
class SplashWatchingMessages : public ScriptedMessages {
public:
    // Notes whether a splash is open before delegating, so the box is still answered by the
    // script.
    int show(const QString& text, int style, const QString& title) override
    {
        // The OR keeps the flag set once a splash has been seen.
        splashDuringBox = splashDuringBox || openSplash() != nullptr;
        return ScriptedMessages::show(text, style, title);
    }
    bool splashDuringBox = false;
};

TEST_F(StartupTest, TheSplashIsGoneBeforeAnErrorBoxComesUp)
{
    makeEnv(false);
    SplashWatchingMessages watched;
    ASSERT_EQ(ModMain::Main(), StartResult::StartError);
    // The box is read from watched, not from the fixture's boxes.
    ASSERT_EQ(watched.boxes.size(), 1u);
    EXPECT_FALSE(watched.splashDuringBox);
    EXPECT_EQ(MDIMain::loaded(), nullptr);
}

TEST_F(StartupTest, ADatabaseWithAnotherPasswordEndsWithNothingWritten)
{
    makeEnv(false);
    {
        // A file encrypted with another key, holding a Para row of its own.
        Connection foreign;
        foreign.Create(Connection::MakeConnString(env->dbPath(), QStringLiteral("another key")));
        foreign.ExecuteScript(QStringLiteral("create table Para (VersionNo text, UseCount integer); "
                                             "insert into Para values ('1', 5)"));
    }
    QFile file(env->dbPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    ASSERT_EQ(ModMain::Main({.showSplash = false}), StartResult::StartError);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // 26 is SQLite's SQLITE_NOTADB code.
    EXPECT_EQ(boxes.boxes[0].text.split(QStringLiteral("\r\n")).value(1), QStringLiteral("ErrNumber: 26"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Only the database file is left; no other file was written beside it.
    EXPECT_EQ(systemFolderFiles(), QStringList{QLatin1String(schema::kDbFileName)});
    EXPECT_FALSE(DbConnection.IsOpen());
}

TEST_F(StartupTest, NoSystemFolderEndsWithTheInstallBox)
{
    makeEnv(false);
    // A folder that cannot be made: its parent is a file.
    const QString blocker = env->root() + QStringLiteral("/blocker");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    setenv("PELLORY_HOME", (blocker + QStringLiteral("/home")).toUtf8().constData(), 1);
    // The home path lies under a regular file, so the system folder cannot be made and systemDir
    // comes back empty.
    ASSERT_EQ(paths::systemDir(), QString());

    ASSERT_EQ(ModMain::Main(), StartResult::InstallError);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("系统安装错误，请重新安装！"));
    EXPECT_EQ(boxes.boxes[0].style, mb::Critical);
    EXPECT_EQ(boxes.boxes[0].title, appTitle());
    EXPECT_FALSE(DbConnection.IsOpen());
    flushDeletes();
    EXPECT_EQ(openSplash(), nullptr);
}

// The splash hands over the same way on its timer, a key and a click.
TEST_F(StartupTest, TheSplashHandsOverToTheMainWindowWithLoginMenusOff)
{
    // The same checks run for each trigger, with the instance ended between rounds.
    makeEnv();
    const struct {
        const char* how;
        std::function<void(frmSplash*)> act;
    } triggers[] = {
        {"timer", [](frmSplash* s) { s->Timer1_Timer(); }},
        {"key", [](frmSplash* s) { test::pressKey(s, Qt::Key_Space, QStringLiteral(" ")); }},
        {"click",
         [](frmSplash* s) {
             // The click is at (5, 5) in Frame1's own coordinates. The global position comes from
             // mapToGlobal, and a press is followed by a release.
             const QPointF at(5, 5);
             QMouseEvent press(QEvent::MouseButtonPress, at, s->Frame1->mapToGlobal(at), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(s->Frame1, &press);
             QMouseEvent release(QEvent::MouseButtonRelease, at, s->Frame1->mapToGlobal(at), Qt::LeftButton,
                                 Qt::NoButton, Qt::NoModifier);
             QCoreApplication::sendEvent(s->Frame1, &release);
         }},
    };
    // Menus that need a login stay off after handover; only system, login, exit and about are on.
    const char* off[] = {"mnuBase", "mnuDate", "mnuReport", "menuChgPWD", "menuGroup",
                         "menuRight", "mnuPersonNote", "mnuBackup", "mnuBackGround", "mnuWizard"};
    const char* on[] = {"mnuSystem", "menuSysLogin", "menuExit", "mnuAbout"};
    for (const auto& t : triggers) {
        // The saved caption is deleted each round, so the check below shows that this run wrote
        // it.
        settings::DeleteSetting(QLatin1String(ModMain::kProgramName), QStringLiteral("AppTitle"),
                                QStringLiteral("MDIMain"));
        ASSERT_EQ(ModMain::Main(), StartResult::Running) << t.how;
        QPointer<frmSplash> splash = openSplash();
        ASSERT_TRUE(splash) << t.how;
        t.act(splash);
        // The timer stops whatever the trigger, so it cannot fire a second handover.
        EXPECT_FALSE(splash->Timer1->isActive()) << t.how;
        flushDeletes();
        // The QPointer turns null once the splash is destroyed.
        EXPECT_TRUE(splash.isNull()) << t.how;

        MDIMain* main = MDIMain::loaded();
        ASSERT_NE(main, nullptr) << t.how;
        EXPECT_TRUE(main->isVisible()) << t.how;
        for (const char* name : off) {
            auto* a = main->findChild<QAction*>(QLatin1String(name));
            ASSERT_NE(a, nullptr) << name;
            EXPECT_FALSE(a->isEnabled()) << t.how << " " << name;
        }
        for (const char* name : on) {
            auto* a = main->findChild<QAction*>(QLatin1String(name));
            ASSERT_NE(a, nullptr) << name;
            EXPECT_TRUE(a->isEnabled()) << t.how << " " << name;
        }
        EXPECT_EQ(main->windowTitle(), kCaption);
        EXPECT_EQ(settings::GetSetting(QLatin1String(ModMain::kProgramName), QStringLiteral("AppTitle"),
                                       QStringLiteral("MDIMain")),
                  kCaption);
        EXPECT_TRUE(main->isFindable());

        // The main window is unloaded and the instance ended, so the next round starts as a first
        // copy.
        MDIMain::unload();
        ModMain::EndInstance();
    }
}

// A second copy of the real program, started while this process is the first.
class SecondCopyTest : public StartupTest {
protected:
    // Runs Ledvorn to its end while this process keeps serving its windows.
    // Returns its exit code, or -1 when it did not end in time.
    int runSecondCopy()
    {
        // The real program is looked for beside the test binary. -2 means it was not built, and
        // the test skips.
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Ledvorn");
        if (!QFile::exists(program))
            return -2;
        QProcess copy;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the second copy run without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        copy.setProcessEnvironment(environment);
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy.start(program, {});
        if (!copy.waitForStarted(10000))
            return -1;
        const QDeadlineTimer deadline(30000);
        // Polls in 20 ms steps and runs this process's events in between, so the first copy can
        // answer the second while it waits. After 30 s the copy is killed.
        while (!copy.waitForFinished(20)) {
            QCoreApplication::processEvents();
            if (deadline.hasExpired()) {
                copy.kill();
                copy.waitForFinished(5000);
                return -1;
            }
        }
        // A crash counts as -1, the same as a timeout.
        return copy.exitStatus() == QProcess::NormalExit ? copy.exitCode() : -1;
    }
};

TEST_F(SecondCopyTest, BringsTheFirstCopysMainWindowToTheFrontAndEndsWithoutCounting)
{
    makeEnv();
    ASSERT_EQ(ModMain::Main(), StartResult::Running);
    // Hands over at once instead of waiting for the timer.
    openSplash()->Timer1_Timer();
    MDIMain* main = MDIMain::loaded();
    ASSERT_NE(main, nullptr);
    // Minimised first, so the second copy must restore the window.
    main->showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(main->isMinimized());
    ASSERT_EQ(useCount(), QStringLiteral("1"));

    const int rc = runSecondCopy();
    if (rc == -2)
        GTEST_SKIP() << "Ledvorn is not built";
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(main->isMinimized());
    EXPECT_TRUE(main->isVisible());
    // The second copy ends without raising the counter.
    EXPECT_EQ(useCount(), QStringLiteral("1"));
}

TEST_F(SecondCopyTest, EndsAlsoWhileTheFirstCopyShowsOnlyItsSplash)
{
    makeEnv();
    // A caption saved by an earlier run; the main window is not loaded yet.
    settings::SaveSetting(QLatin1String(ModMain::kProgramName), QStringLiteral("AppTitle"), QStringLiteral("MDIMain"),
                          QStringLiteral("Pellory【Version 0.9.0】"));
    ASSERT_EQ(ModMain::Main(), StartResult::Running);
    // The splash stays up however long the second copy takes to start on a
    // loaded machine: its one-second timer would otherwise show the main
    // window while this test waits.
    ASSERT_NE(openSplash(), nullptr);
    openSplash()->Timer1->stop();
    const int rc = runSecondCopy();
    if (rc == -2)
        GTEST_SKIP() << "Ledvorn is not built";
    EXPECT_EQ(rc, 0);
    // The second copy ends while only the splash is up, and no main window loads.
    EXPECT_EQ(MDIMain::loaded(), nullptr);
    EXPECT_NE(openSplash(), nullptr);
    EXPECT_EQ(useCount(), QStringLiteral("1"));
}

} // namespace

namespace {

TEST_F(StartupTest, WaitsForAnotherWritersLockInsteadOfFailing)
{
    makeEnv();
    DbConnection.Close();
    // Another program is writing, holding the file's exclusive lock; it lets
    // go once start-up reports that it is waiting for it.
    std::atomic<bool> holding{false};
    std::atomic<bool> startWaits{false};
    // Flags only waits on the shared DbConnection; other connections are ignored.
    Connection::SetBusyObserver([&](const Connection& waiting, qint64) {
        if (&waiting == &DbConnection)
            startWaits = true;
    });
    // The writer holds an exclusive lock and adds 10 to UseCount. It commits once start-up reports
    // the wait, or after 60 s.
    std::thread writer([&] {
        Connection other;
        other.Open(env->connString());
        other.ExecuteNonQuery(QStringLiteral("BEGIN EXCLUSIVE"));
        other.ExecuteNonQuery(QStringLiteral("update Para set UseCount=coalesce(UseCount,0)+10"));
        holding = true;
        QDeadlineTimer limit(60000);
        while (!startWaits && !limit.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        other.ExecuteNonQuery(QStringLiteral("COMMIT"));
    });
    // Main runs only once the lock is held, so it meets the lock.
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const StartResult result = ModMain::Main({.showSplash = false});
    writer.join();
    // Cleared before the checks, so later tests never call into this test's locals.
    Connection::SetBusyObserver(nullptr);
    EXPECT_TRUE(startWaits) << "start-up met the lock and waited for it";
    ASSERT_EQ(result, StartResult::Running) << (boxes.boxes.empty() ? std::string() : boxes.lastText().toStdString());
    EXPECT_TRUE(boxes.boxes.empty());
    // 10 from the writer plus 1 from this start: the start counted after the writer committed.
    EXPECT_EQ(useCount(), QStringLiteral("11"));
}

TEST_F(StartupTest, ALockFileThatCannotBeUsedIsNamedInsteadOfEndingSilently)
{
    makeEnv();
    DbConnection.Close();
    // The counter before the start, checked again at the end to show nothing was counted.
    const QString counted = useCount();
    // A folder where the lock file belongs (an earlier start left the file).
    const QString lockFile = windows::InstanceLock(QLatin1String(ModMain::kProgramName)).fileName();
    // Any earlier lock file is removed so mkpath can make a folder at that path.
    QFile::remove(lockFile);
    ASSERT_TRUE(QDir().mkpath(lockFile));
    // Removes the folder on every way out of the test, including a failed ASSERT.
    struct RemoveAfter {
        QString path;
        ~RemoveAfter() { QDir().rmdir(path); }
    } cleanup{lockFile};

    ASSERT_EQ(ModMain::Main(), StartResult::StartError);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.lastText().contains(lockFile)) << boxes.lastText().toStdString();
    // The box carries the system's text for EISDIR next to the lock file path.
    EXPECT_TRUE(boxes.lastText().contains(QString::fromLocal8Bit(std::strerror(EISDIR))))
        << boxes.lastText().toStdString();
    EXPECT_EQ(boxes.boxes[0].style, mb::Critical);
    EXPECT_FALSE(DbConnection.IsOpen());
    EXPECT_EQ(useCount(), counted);
    flushDeletes();
    EXPECT_EQ(openSplash(), nullptr);
}

TEST_F(StartupTest, WithoutADatabaseNothingIsCreated)
{
    makeEnv(false);
    // A home that does not exist yet; the box must name the database path below it.
    const QString home = env->root() + QStringLiteral("/fresh");
    setenv("PELLORY_HOME", home.toUtf8().constData(), 1);
    ASSERT_EQ(ModMain::Main({.showSplash = false}), StartResult::StartError);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.lastText().contains(home + QStringLiteral("/system/Money.DLL"))) << boxes.lastText().toStdString();
    // Start-up makes no folders when the database is missing.
    EXPECT_FALSE(QFileInfo::exists(home)) << "no folder is made for a database that is not there";
}

TEST_F(StartupTest, AnEmptyDatabaseFileIsNamedAndLeftAsItIs)
{
    // A zero-length file at the database path.
    makeEnv(false);
    {
        QFile f(env->dbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(ModMain::Main({.showSplash = false}), StartResult::StartError);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The box reports the file's size instead of passing on a missing-table error from the engine,
    // and the file stays at zero bytes.
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("0 字节"))) << boxes.lastText().toStdString();
    EXPECT_FALSE(boxes.lastText().contains(QStringLiteral("no such table")));
    EXPECT_EQ(QFileInfo(env->dbPath()).size(), 0);
    EXPECT_FALSE(DbConnection.IsOpen());
}

} // namespace
