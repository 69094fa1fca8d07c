// The backup tool's window: its settings, backup, restore and check as the
// user meets them, with every box and its title.
#include "backuptool/FrmMain.h"
#include "backuptool/ProgramsGuard.h"
#include "backuptool_fixture.h"
#include "core/FormHelpers.h"
#include "platform/DbCause.h"
#include "platform/SettingsStore.h"
#include "platform/WindowFinder.h"
#include "support/ScriptedCopyProgress.h"
#include "support/ScriptedFileDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pellory;
using namespace pellory::backuptool;
using namespace pellory::test;

namespace {

// The tool window's clock is frozen at this moment by SetUp. kStamp is the same moment written as
// year, month, day, hour, minute and second, so names such as Backup_<kStamp>.bak and the
// .replaced-<kStamp> copy can be predicted exactly.
const QDateTime kWhen(QDate(2026, 7, 8), QTime(9, 10, 11));
const QString kStamp = QStringLiteral("20260708091011");

// A Launcher that installs itself for as long as it lives. openUrl only records the URL and
// reports success, so the mail button can be checked without anything being opened. startProgram
// always reports failure.
class RecordedLinks : public Launcher {
public:
    // previous_ keeps what setLauncher returned, and the destructor puts it back, so a test's
    // recorder does not outlive the test.
    RecordedLinks() { previous_ = setLauncher(this); }
    ~RecordedLinks() override { setLauncher(previous_); }
    bool openUrl(const QUrl& url) override
    {
        urls << url.toString();
        return true;
    }
    bool startProgram(const QString&) override { return false; }
    QStringList urls;

private:
    Launcher* previous_ = nullptr;
};

// Each test gets the tool window from ToolWindowTest, a scratch folder, the recorded boxes, and
// file dialogs and copy progress that the test steers with choose and cancelAt.
class TrobiskTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        // Set after the base SetUp, because the window is created there. Without it, backup names
        // and the replaced copy would carry the real time and the expected names would not match.
        window->Now = [] { return kWhen; };
    }
    // Reads BackupFileName in the File section under the given program's key. An empty string
    // means the key was never saved, which is what the failure tests expect.
    static QString setting(const char* program)
    {
        return settings::GetSetting(QLatin1String(program), QStringLiteral("File"), QStringLiteral("BackupFileName"));
    }
    QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }
    // Checks the i-th recorded box in full. The ASSERT_LT comes first so that a missing box fails
    // the test instead of indexing past the vector, and the box text is printed when the style or
    // title differs.
    void expectBox(size_t i, const QString& text, int style, const QString& title)
    {
        ASSERT_LT(i, boxes.boxes.size());
        EXPECT_EQ(boxes.boxes[i].text, text);
        EXPECT_EQ(boxes.boxes[i].style, style) << boxes.boxes[i].text.toStdString();
        EXPECT_EQ(boxes.boxes[i].title, title) << boxes.boxes[i].text.toStdString();
    }

    ScriptedFileDialogs dialogs;
    ScriptedCopyProgress progress;
};

TEST_F(TrobiskTest, TheWindowAndItsOwnSetting)
{
    FrmMain& w = *window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Trobisk"));
    EXPECT_EQ(w.closeQuestion(), QStringLiteral("确定退出Trobisk吗？"));
    EXPECT_EQ(w.xpgroupbox3->title(), QStringLiteral("档案备份"));
    EXPECT_EQ(w.xpgroupbox2->title(), QStringLiteral("档案恢复"));
    EXPECT_EQ(w.xpgroupbox1->title(), QStringLiteral("档案修复"));
    // Each button paired with its expected caption. The object name printed on a mismatch
    // identifies which button's caption is wrong.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {w.CmdBack, "..."}, {w.CmdBackup, "备份"}, {w.CmdRes, "..."}, {w.CmdRestore, "恢复"},
        {w.CmdFix, "修复"}, {w.CmdContact, "联系作者"}, {w.CmdExit, "退出"}};
    for (const auto& [b, text] : buttons)
        EXPECT_EQ(b->text(), QString::fromUtf8(text)) << b->objectName().toStdString();
    // The labels are buddies of their fields, and the fields carry the label text as their
    // accessible names.
    EXPECT_EQ(w.LblBackPath->buddy(), w.TxtBackPath);
    EXPECT_EQ(w.TxtBackPath->accessibleName(), QStringLiteral("备份到:"));
    EXPECT_EQ(w.LblResPath->buddy(), w.TxtResPath);
    EXPECT_EQ(w.TxtResPath->accessibleName(), QStringLiteral("从此恢复:"));
    EXPECT_TRUE(w.TxtBackPath->text().isEmpty());
    EXPECT_NE(w.findChild<QToolButton*>(QStringLiteral("XpClose")), nullptr);
    EXPECT_NE(w.findChild<QToolButton*>(QStringLiteral("XpMin")), nullptr);

    // The tool keeps its folder under its own name; the main program's
    // value is another one.
    settings::SaveSetting(QStringLiteral("Ledvorn"), QStringLiteral("File"), QStringLiteral("BackupFileName"),
                          QStringLiteral("/main/"));
    // Both keys hold different folders, and a fresh window shows only the "Kelvadd" value.
    settings::SaveSetting(QStringLiteral("Kelvadd"), QStringLiteral("File"), QStringLiteral("BackupFileName"),
                          QStringLiteral("/tool/"));
    FrmMain again;
    EXPECT_EQ(again.TxtBackPath->text(), QStringLiteral("/tool/"));
}

TEST_F(TrobiskTest, BackupIntoTheChosenOrTypedFolder)
{
    // The next folder dialog returns this folder. The window stores it with a trailing separator
    // appended.
    dialogs.choose(folder);
    window->CmdBack->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("请选择备份路径"));
    EXPECT_EQ(window->TxtBackPath->text(), folder + u'/');
    window->CmdBackup->click();
    expectBox(0, QStringLiteral("备份成功!"), mb::Information, QStringLiteral("恭喜"));
    const QString backup = folder + QStringLiteral("/Backup_") + kStamp + QStringLiteral(".bak");
    EXPECT_EQ(readAll(backup), readAll(env->dbPath()));
    // The successful backup saves the folder under the tool's key and leaves the "Ledvorn" key
    // unset.
    EXPECT_EQ(setting("Kelvadd"), folder + u'/');
    EXPECT_EQ(setting("Ledvorn"), QString());

    // The same second again replaces the file without a question.
    writeAll(backup, "old");
    // Cleared so that a count of exactly one proves no overwrite question came before the success
    // box.
    boxes.boxes.clear();
    window->CmdBackup->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("备份成功!"));
    EXPECT_EQ(readAll(backup), readAll(env->dbPath()));

    // A typed folder without its separator: the file lands inside it, and
    // the text is remembered as typed.
    QFile::remove(backup);
    // The spaces around the path are trimmed. The saved setting is the trimmed folder without a
    // separator, while the file still lands inside the folder.
    window->TxtBackPath->setText(QStringLiteral("  ") + folder + QStringLiteral("  "));
    window->CmdBackup->click();
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("Backup_") + kStamp + QStringLiteral(".bak")});
    EXPECT_EQ(setting("Kelvadd"), folder);
}

TEST_F(TrobiskTest, BackupRefusalsAndFailures)
{
    // With an empty path the tool refuses before touching the database.
    window->CmdBackup->click();
    expectBox(0, QStringLiteral("请确定备份到哪个目录!"), mb::Exclamation, QStringLiteral("Trobisk"));

    // A database that another program is half-way through writing.
    window->TxtBackPath->setText(folder + u'/');
    {
        // A second connection takes an exclusive lock and leaves an uncommitted delete, so the
        // backup's read of the database is refused as busy.
        Connection writer;
        writer.Open(env->connString());
        writer.ExecuteNonQuery(QStringLiteral("BEGIN EXCLUSIVE"));
        writer.ExecuteNonQuery(QStringLiteral("delete from pinfo"));
        window->CmdBackup->click();
        // The box says why, in the words the main program's backup uses.
        ASSERT_EQ(boxes.boxes.size(), 2u);
        // Only the start is checked, because more detail may follow the cause sentence.
        EXPECT_TRUE(boxes.boxes[1].text.startsWith(QStringLiteral("备份失败!\n") + dbCauseSentence(DbCause::Busy)))
            << boxes.boxes[1].text.toStdString();
        EXPECT_EQ(boxes.boxes[1].style, mb::Critical);
        EXPECT_EQ(boxes.boxes[1].title, QStringLiteral("错误"));
        // Rolled back before the writer goes out of scope, so the database keeps the pinfo rows
        // for the rest of the test.
        writer.ExecuteNonQuery(QStringLiteral("ROLLBACK"));
    }
    // A failed backup leaves neither a partial file nor a saved folder.
    EXPECT_TRUE(filesIn(folder).isEmpty());
    EXPECT_EQ(setting("Kelvadd"), QString());

    // Cancelled half-way: no file, no setting.
    progress.cancelAt(0.5);
    window->CmdBackup->click();
    expectBox(2, QStringLiteral("备份失败!"), mb::Critical, QStringLiteral("错误"));
    EXPECT_TRUE(filesIn(folder).isEmpty());
    EXPECT_EQ(setting("Kelvadd"), QString());

    // Points the installation home at a path that cannot exist, so both the backup and the check
    // refuse with the installation box. The final count of five shows that nothing further was
    // shown.
    qputenv("PELLORY_HOME", "/proc/pellory-none");
    window->CmdBackup->click();
    expectBox(3, QStringLiteral("《Pellory》安装错误，请重新安装！"), mb::Critical, QStringLiteral("Trobisk"));
    window->CmdFix->click();
    expectBox(4, QStringLiteral("《Pellory》安装错误，请重新安装！"), mb::Critical, QStringLiteral("Trobisk"));
    EXPECT_EQ(boxes.boxes.size(), 5u);
}

TEST_F(TrobiskTest, RestoreAsksFirstAndReplacesTheDatabase)
{
    // The dialog: its title and filters.
    const QString backup = folder + QStringLiteral("/Backup_20260101000000.bak");
    // Copied before the extra row is added, so the backup and the current database differ and it
    // can be told which one ends up in place.
    QFile::copy(env->dbPath(), backup);
    dialogs.choose(backup);
    window->CmdRes->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, ShownDialog::OpenFile);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("查找备份文件"));
    EXPECT_EQ(dialogs.shown[0].filters, (QStringList{QStringLiteral("备份文件 (*.bak *.BAK)"), QStringLiteral("All Files (*)")}));
    EXPECT_EQ(window->TxtResPath->text(), backup);

    DbConnection.Open(env->connString());
    env->exec(QStringLiteral("insert into pinfo (pcode,pname) values ('LATE','x')"));
    DbConnection.Close();
    const QByteArray current = readAll(env->dbPath());

    // No (the default button) stops before anything else.
    boxes.answer(mb::No);
    window->CmdRestore->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("确定要以备份文件替代当前数据文件吗？"));
    EXPECT_EQ(boxes.boxes[0].style, mb::YesNo | mb::Question | mb::DefaultButton2);
    EXPECT_EQ(readAll(env->dbPath()), current);

    // This click's question becomes box 1 and the success box is box 2.
    window->CmdRestore->click();
    expectBox(2, QStringLiteral("恢复成功!"), mb::Information, QStringLiteral("恭喜"));
    EXPECT_EQ(readAll(env->dbPath()), readAll(backup));
    // The database that was replaced is kept beside it, with the frozen time as its suffix.
    EXPECT_EQ(readAll(env->dbPath() + QStringLiteral(".replaced-") + kStamp), current);
    EXPECT_EQ(setting("Kelvadd"), QString()) << "a restore changes no setting";
}

TEST_F(TrobiskTest, RestoreRefusals)
{
    const QByteArray current = readAll(env->dbPath());
    // The question comes before the look for the running main program.
    {
        // Holding the main program's instance lock makes it look as if it is running. Box 0 is the
        // question and box 1 the refusal, so the question is asked before the lock is looked at,
        // even though x.bak does not exist.
        windows::InstanceLock running{QStringLiteral("Ledvorn")};
        ASSERT_TRUE(running.tryLock());
        window->TxtResPath->setText(folder + QStringLiteral("/x.bak"));
        window->CmdRestore->click();
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("确定要以备份文件替代当前数据文件吗？"));
        expectBox(1, QStringLiteral("请先关闭Pellory！"), mb::Exclamation, QStringLiteral("Trobisk"));
    }
    boxes.boxes.clear();
    // A path of blanks counts as empty. The refusal is box 1 because the question is still asked
    // first.
    window->TxtResPath->setText(QStringLiteral("  "));
    window->CmdRestore->click();
    expectBox(1, QStringLiteral("请确定备份文件的位置!"), mb::Exclamation, QStringLiteral("Trobisk"));

    // A file that is not a database of the system.
    boxes.boxes.clear();
    const QString junk = folder + QStringLiteral("/junk.bak");
    // 8192 bytes of 'j' cannot be read as a database. The restore rejects the file and leaves the
    // current database unchanged.
    writeAll(junk, QByteArray(8192, 'j'));
    window->TxtResPath->setText(junk);
    window->CmdRestore->click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_TRUE(boxes.boxes[1].text.startsWith(QStringLiteral("恢复失败!"))) << boxes.lastText().toStdString();
    EXPECT_TRUE(boxes.boxes[1].text.contains(QStringLiteral("不是本系统的数据文件")));
    EXPECT_EQ(boxes.boxes[1].title, QStringLiteral("错误"));
    EXPECT_EQ(readAll(env->dbPath()), current);

    // The copy cancelled half-way.
    boxes.boxes.clear();
    const QString backup = folder + QStringLiteral("/good.bak");
    QFile::copy(env->dbPath(), backup);
    // The cancelled copy must leave no work file behind: the system folder keeps only Money.DLL.
    progress.cancelAt(0.5);
    window->TxtResPath->setText(backup);
    window->CmdRestore->click();
    expectBox(1, QStringLiteral("恢复失败!"), mb::Critical, QStringLiteral("错误"));
    EXPECT_EQ(filesIn(env->systemDir()), QStringList{QStringLiteral("Money.DLL")});
}

TEST_F(TrobiskTest, FixReportsWhatItFound)
{
    // On a healthy database the check reports plain success and leaves no work or damaged copy in
    // the system folder.
    window->CmdFix->click();
    expectBox(0, QStringLiteral("修复成功！"), mb::Information, QStringLiteral("Trobisk"));
    EXPECT_EQ(filesIn(env->systemDir()), QStringList{QStringLiteral("Money.DLL")});

    // The connection is opened only to read the page size, and closed before the file is damaged
    // so that no open handle hides the damage.
    DbConnection.Open(env->connString());
    const int size = pageSize();
    DbConnection.Close();
    // A damaged first page loses only the schema, which the program knows.
    damagePage(env->dbPath(), 1, size);
    window->CmdFix->click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_TRUE(boxes.boxes[1].text.startsWith(QStringLiteral("修复成功！"))) << boxes.lastText().toStdString();
    EXPECT_TRUE(boxes.boxes[1].text.contains(QStringLiteral("没有丢失数据。")));
    EXPECT_EQ(boxes.boxes[1].style, mb::Information);

    // With the database file gone, the check stops with a not-found box.
    QFile::remove(env->dbPath());
    window->CmdFix->click();
    expectBox(2, QStringLiteral("找不到数据文件！"), mb::Critical, QStringLiteral("Trobisk"));
}

TEST_F(TrobiskTest, MailLinkAndClosing)
{
    // Recorded for the rest of the test, so the mail button's URL lands in links.urls.
    RecordedLinks links;
    window->CmdContact->click();
    ASSERT_EQ(links.urls.size(), 1);
    EXPECT_TRUE(links.urls[0].startsWith(QStringLiteral("mailto:")));
    // The subject is compared after percent-decoding, because the URL carries it encoded.
    EXPECT_TRUE(QUrl::fromPercentEncoding(links.urls[0].toUtf8()).contains(QStringLiteral("Subject=Pellory的Trobisk的疑问")));

    window->show();
    // Answering No to the exit question keeps the window visible. The second click, which is not
    // refused, hides it.
    boxes.answer(mb::No);
    window->CmdExit->click();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("确定退出Trobisk吗？"));
    EXPECT_EQ(boxes.boxes[0].style, mb::YesNo | mb::Question);
    window->CmdExit->click();
    EXPECT_FALSE(window->isVisible());
}

} // namespace

namespace {

// Restores and repairs killed half-way leave their full-size work files
// beside the database; the tool's next start removes them, unless a program
// or another run still holds the file. Kept copies always stay.
TEST_F(TrobiskTest, AStartRemovesTheWorkFilesOfKilledRuns)
{
    // The window from SetUp is dropped, so that the files below exist before any start runs its
    // cleanup.
    window.reset();
    const QString db = env->dbPath();
    // Work files are 64 KiB, like the full-size copies described above. The list includes a
    // journal and a name with a -2 suffix, while the .replaced and .damaged copies must survive.
    const QByteArray big(64 * 1024, 'x');
    const QStringList work{db + QStringLiteral(".restoring-20260101010101"),
                           db + QStringLiteral(".repairing-20260101010102"),
                           db + QStringLiteral(".repairing-20260101010102-journal"),
                           db + QStringLiteral(".restoring-20260101010103-2")};
    const QStringList kept{db + QStringLiteral(".replaced-20260101010101"),
                           db + QStringLiteral(".damaged-20260101010102")};
    for (const QString& f : work + kept)
        writeAll(f, big);
    const QByteArray database = readAll(db);

    {
        // The main program runs: a run of its own might own the files.
        windows::InstanceLock running{QStringLiteral("Ledvorn")};
        ASSERT_TRUE(running.tryLock());
        // A start while the main program's lock is held must leave every work file in place.
        window = std::make_unique<FrmMain>();
        window.reset();
        for (const QString& f : work)
            EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    }

    // Without the lock, a start removes each work file and leaves the kept copies and the database
    // unchanged. It shows no box.
    window = std::make_unique<FrmMain>();
    for (const QString& f : work)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    for (const QString& f : kept)
        EXPECT_EQ(readAll(f), big) << f.toStdString();
    EXPECT_EQ(readAll(db), database);
    EXPECT_TRUE(boxes.boxes.empty());
}

// A restore killed half-way (kill -9) by the system: while it lives its work
// file stays; once it is gone, the next start removes it.
TEST_F(TrobiskTest, AKilledRestoreLeavesNothingAfterTheNextStart)
{
    window.reset();
    // Everything the child needs is made before the fork: after it, the
    // child only makes system calls.
    const QByteArray mainLock = QFile::encodeName(windows::InstanceLock(QStringLiteral("Ledvorn")).fileName());
    const QByteArray updateLock = QFile::encodeName(windows::InstanceLock(QLatin1String(kUpdateProgramName)).fileName());
    const QString workFile = env->dbPath() + QStringLiteral(".restoring-20260708091011");
    const QByteArray work = QFile::encodeName(workFile);
    const QByteArray block(1024 * 1024, 'r');
    int ready[2];
    // The pipe lets the child tell the parent that it holds both locks and that its work file is
    // written.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int a = ::open(mainLock.constData(), O_RDWR | O_CREAT, 0600);
        const int b = ::open(updateLock.constData(), O_RDWR | O_CREAT, 0600);
        // The child takes both programs' locks exclusively, as a running program would. Any
        // failure exits with 1, so no 'g' is sent and the parent's read fails.
        if (a < 0 || b < 0 || ::flock(a, LOCK_EX) != 0 || ::flock(b, LOCK_EX) != 0)
            ::_exit(1);
        // A 1 MiB work file, named like a restore run at the frozen time.
        const int out = ::open(work.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || ::write(out, block.constData(), static_cast<size_t>(block.size())) != block.size())
            ::_exit(1);
        const char go = 'g';
        if (::write(ready[1], &go, 1) != 1)
            ::_exit(1);
        // The child waits here until it is killed.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char go = 0;
    // The parent blocks until the child has sent 'g'.
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);

    // The run lives: a start leaves its file alone.
    window = std::make_unique<FrmMain>();
    // A start while the child lives and holds the locks leaves its work file alone.
    window.reset();
    EXPECT_TRUE(QFile::exists(workFile));

    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms that the child died from the signal. Its flock locks go away with it, so the next
    // start may remove the file and no program counts as running.
    ASSERT_TRUE(WIFSIGNALED(status));
    window = std::make_unique<FrmMain>();
    EXPECT_FALSE(QFile::exists(workFile));
    EXPECT_FALSE(AnyProgramRunning());
}

// The programs' locks lie beside the database: a copy with another
// temporary folder still sees the main program running.
TEST_F(TrobiskTest, ALockIsSeenWhateverTheTemporaryFolder)
{
    windows::InstanceLock running{QStringLiteral("Ledvorn")};
    ASSERT_TRUE(running.tryLock());
    // The lock file lies in the database's folder, not in the temporary folder.
    EXPECT_EQ(QFileInfo(running.fileName()).absolutePath(), QFileInfo(env->dbPath()).absolutePath());
    // TMPDIR is saved, switched to another folder for the check and restored before the
    // expectation, so a failure does not leave the changed value behind.
    const QByteArray tmp = qgetenv("TMPDIR");
    const QString other = env->root() + QStringLiteral("/othertmp");
    QDir().mkpath(other);
    qputenv("TMPDIR", other.toUtf8());
    const bool seen = AnyProgramRunning();
    if (tmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    EXPECT_TRUE(seen);
}

} // namespace
