// The backup window: the remembered folder, the folder picker, the copy and
// its messages, and the shared connection around the copy.
#include "platform/DbCause.h"
#include "admin/AdminMenus.h"
#include "admin/FrmBackup.h"
#include "core/BackupFile.h"
#include "core/Schema.h"
#include "core/test_mdimain_fixture.h"
#include "platform/SettingsStore.h"
#include "support/FileBytes.h"
#include "support/ScriptedCopyProgress.h"
#include "support/ScriptedFileDialogs.h"

#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace pellory;
using namespace pellory::test;

namespace {

const QDateTime kWhen(QDate(2026, 3, 4), QTime(21, 5, 9));

class BackupWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        folder = env->root() + QStringLiteral("/usb");
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        // The window leaves the shared connection exclusive: later tests
        // open their own files as start-up does.
        DbConnection.SetExclusive(false);
        MainWindowTest::TearDown();
    }
    static QString remembered()
    {
        return settings::GetSetting(QStringLiteral("Ledvorn"), QStringLiteral("File"), QStringLiteral("BackupFileName"));
    }
    static void remember(const QString& value)
    {
        settings::SaveSetting(QStringLiteral("Ledvorn"), QStringLiteral("File"), QStringLiteral("BackupFileName"), value);
    }
    std::unique_ptr<FrmBackup> window()
    {
        auto w = std::make_unique<FrmBackup>();
        w->Now = [] { return kWhen; };
        w->EndProgram = [this] { ++ended; };
        return w;
    }
    QString expectedBackup() const { return folder + QStringLiteral("/Backup_20260304210509.bak"); }
    QStringList backupsIn(const QString& dir) const
    {
        return QDir(dir).entryList({QStringLiteral("*.bak")}, QDir::Files);
    }

    QString folder;
    ScriptedFileDialogs dialogs;
    ScriptedCopyProgress progress;
};

TEST(BackupNaming, FolderStampAndSeparator)
{
    QTemporaryDir dir;
    const QString existing = dir.path() + QStringLiteral("/usb");
    QDir().mkpath(existing);
    const QDateTime morning(QDate(2026, 1, 2), QTime(3, 4, 5));
    const QDateTime night(QDate(2026, 12, 31), QTime(23, 59, 59));
    const struct {
        QString folder;
        QDateTime when;
        QString expected;
    } cases[] = {
        {existing + u'/', morning, existing + QStringLiteral("/Backup_20260102030405.bak")},
        // An existing folder typed without its separator still receives the file.
        {existing, night, existing + QStringLiteral("/Backup_20261231235959.bak")},
        {QStringLiteral("  ") + existing + QStringLiteral("/  "), morning,
         existing + QStringLiteral("/Backup_20260102030405.bak")},
        // A folder that does not exist is taken as the start of a file name.
        {dir.path() + QStringLiteral("/nothere"), morning,
         dir.path() + QStringLiteral("/nothereBackup_20260102030405.bak")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(backup::TargetPath(c.folder, c.when), c.expected) << c.folder.toStdString();
    EXPECT_EQ(backup::TimeStamp(morning).size(), 14);
    EXPECT_EQ(backup::WithSeparator(QStringLiteral("/media/usb")), QStringLiteral("/media/usb/"));
    EXPECT_EQ(backup::WithSeparator(QStringLiteral("/")), QStringLiteral("/"));
}

TEST_F(BackupWindowTest, OpensWithTheRememberedFolderReadyToBackUp)
{
    {
        auto w = window();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("数据备份"));
        EXPECT_EQ(w->TxtDestination->text(), QString());
        EXPECT_FALSE(w->CmdBackup->isEnabled());
        EXPECT_FALSE(w->TxtDestination->isEnabled());
        EXPECT_TRUE(w->TxtDestination->isReadOnly());
        EXPECT_EQ(w->Label2->buddy(), w->TxtDestination);
        EXPECT_EQ(w->TxtDestination->accessibleName(), QStringLiteral("备份到:"));
        EXPECT_EQ(w->CmdBackup->text(), QStringLiteral("备份  "));
        EXPECT_EQ(w->CmdExit->text(), QStringLiteral("退出  "));
    }
    remember(QStringLiteral("/media/usb/"));
    auto w = window();
    EXPECT_EQ(w->TxtDestination->text(), QStringLiteral("/media/usb/"));
    EXPECT_TRUE(w->CmdBackup->isEnabled());
}

TEST_F(BackupWindowTest, PickerAddsTheSeparatorAndCancelKeepsTheFolder)
{
    auto w = window();
    dialogs.choose(folder);
    w->CmdDestination->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, ShownDialog::PickFolder);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("请选择备份路径"));
    EXPECT_EQ(w->TxtDestination->text(), folder + u'/');
    EXPECT_TRUE(w->CmdBackup->isEnabled());

    dialogs.cancel();
    w->CmdDestination->click();
    EXPECT_EQ(w->TxtDestination->text(), folder + u'/');
    EXPECT_EQ(remembered(), QString()) << "only a backup that succeeded is remembered";
}

TEST_F(BackupWindowTest, BackupCopiesTheFileRemembersTheFolderAndHoldsTheFileAfterwards)
{
    env->exec(QStringLiteral("insert into pinfo (pcode,pname) values ('BK','before')"));
    auto w = window();
    w->TxtDestination->setText(QStringLiteral(" ") + folder + QStringLiteral("/ "));
    w->CmdBackup->click();

    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.lastText().toStdString();
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("备份成功!"));
    EXPECT_EQ(boxes.boxes[0].style, mb::Information);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("恭喜"));
    EXPECT_EQ(remembered(), folder + u'/');
    ASSERT_TRUE(QFile::exists(expectedBackup()));
    EXPECT_EQ(readAll(expectedBackup()), readAll(env->dbPath()));
    EXPECT_EQ(ended, 0);

    // The reopened connection serves the other windows, and holds the file
    // for itself once it has written.
    ASSERT_TRUE(DbConnection.IsOpen());
    EXPECT_EQ(DbConnection.ConnectionString, ConnString);
    env->exec(QStringLiteral("insert into pinfo (pcode,pname) values ('AF','after')"));
    EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from pinfo where pcode in ('BK','AF')")), QStringLiteral("2"));
    Connection other;
    EXPECT_THROW(
        {
            other.Open(env->connString());
            other.Execute(QStringLiteral("select count(*) from pinfo"));
        },
        DbError);

    // The backup is a whole database with the row written before it.
    Connection copy;
    copy.Open(schema::connStringFor(expectedBackup()));
    EXPECT_EQ(copy.Execute(QStringLiteral("select pname from pinfo where pcode='BK'")).at(0, 0).toString(),
              QStringLiteral("before"));
    EXPECT_EQ(copy.Execute(QStringLiteral("select count(*) from pinfo where pcode='AF'")).at(0, 0).toString(),
              QStringLiteral("0"));
}

TEST_F(BackupWindowTest, RefusalsAndFailures)
{
    auto w = window();
    // Blanks only: nothing happens to the connection.
    w->TxtDestination->setText(QStringLiteral("   "));
    w->CmdBackup_Click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("请确定备份到哪个目录!"));
    EXPECT_EQ(boxes.boxes[0].style, mb::Exclamation);
    EXPECT_TRUE(DbConnection.IsOpen());

    // A folder that cannot be reached: the copy fails, the old folder stays
    // remembered and the connection is back.
    remember(QStringLiteral("/old/"));
    boxes.boxes.clear();
    w->TxtDestination->setText(env->root() + QStringLiteral("/gone/"));
    w->CmdBackup_Click();
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("备份失败!"));
    EXPECT_EQ(boxes.boxes.back().style, mb::Critical);
    EXPECT_EQ(boxes.boxes.back().title, QStringLiteral("错误"));
    EXPECT_EQ(remembered(), QStringLiteral("/old/"));
    EXPECT_TRUE(DbConnection.IsOpen());
    EXPECT_EQ(ended, 0);
}

// Two backups in the same second meet the same name: the copy asks, and a
// No ends in the failure message with the first backup untouched.
TEST_F(BackupWindowTest, SameSecondAsksBeforeReplacing)
{
    auto w = window();
    w->TxtDestination->setText(folder + u'/');
    w->CmdBackup_Click();
    const QByteArray first = readAll(expectedBackup());
    ASSERT_FALSE(first.isEmpty());
    env->exec(QStringLiteral("insert into pinfo (pcode,pname) values ('X2','second')"));

    boxes.boxes.clear();
    boxes.answer(mb::No);
    w->CmdBackup_Click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].style & 0x7, mb::YesNo);
    EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("备份失败!"));
    EXPECT_EQ(readAll(expectedBackup()), first);
    EXPECT_EQ(backupsIn(folder).size(), 1);
}

TEST_F(BackupWindowTest, AFailedReopenIsShownAndEndsTheProgram)
{
    auto w = window();
    w->TxtDestination->setText(folder + u'/');
    ConnString = schema::connStringFor(env->root() + QStringLiteral("/moved/Money.DLL"));
    w->CmdBackup_Click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("备份成功!"));
    EXPECT_TRUE(boxes.boxes[1].text.startsWith(QStringLiteral("无法重新打开数据文件，程序将退出。\n")
                                                   + dbCauseSentence(DbCause::MissingFile)))
        << boxes.lastText().toStdString();
    EXPECT_FALSE(boxes.boxes[1].text.contains(QStringLiteral("\\r\\n")));
    EXPECT_EQ(boxes.boxes[1].style, mb::Exclamation);
    EXPECT_FALSE(DbConnection.IsOpen());
    EXPECT_EQ(ended, 1);
}

TEST_F(BackupWindowTest, NoSystemFolderEndsTheProgramWithoutCopying)
{
    auto w = window();
    w->TxtDestination->setText(folder + u'/');
    // A home that is a file cannot hold a system folder.
    const QString notAFolder = env->root() + QStringLiteral("/not-a-folder");
    QFile blocker(notAFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("PELLORY_HOME", notAFolder.toUtf8());
    w->CmdBackup_Click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("安装错误，请重新安装！"));
    EXPECT_EQ(boxes.boxes[0].style, mb::Critical);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(DbConnection.IsOpen());
    EXPECT_TRUE(backupsIn(folder).isEmpty());
}

// A program that is half-way through writing the file (it holds it
// exclusively) makes the backup fail instead of copying a torn file; the
// program says why in one box, has its connection back once the writer is
// done, and saves again.
TEST_F(BackupWindowTest, AFileBeingWrittenIsNotCopiedAndTheProgramGoesOn)
{
    auto w = window();
    w->BusyWaitMs = 300;
    w->TxtDestination->setText(folder + u'/');
    DbConnection.Close();
    Connection writer;
    writer.Open(env->connString());
    writer.ExecuteNonQuery(QStringLiteral("BEGIN EXCLUSIVE"));
    writer.ExecuteNonQuery(QStringLiteral("insert into pinfo (pcode,pname) values ('W','half')"));
    // The writer finishes while the window waits to reopen the file.
    QTimer finish;
    finish.setInterval(20);
    QObject::connect(&finish, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == QLatin1String("ReopenWait")) {
            writer.ExecuteNonQuery(QStringLiteral("ROLLBACK"));
            finish.stop();
        }
    });
    finish.start();
    w->CmdBackup_Click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("备份失败!\n") + dbCauseSentence(DbCause::Busy)))
        << boxes.boxes[0].text.toStdString();
    EXPECT_EQ(boxes.boxes[0].style, mb::Critical);
    EXPECT_TRUE(backupsIn(folder).isEmpty());
    EXPECT_EQ(remembered(), QString());
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(DbConnection.IsOpen());
    writer.Close();
    {
        Transaction tx(DbConnection);
        DbConnection.ExecuteNonQuery(QStringLiteral("insert into pinfo (pcode,pname) values ('S','saved')"));
        tx.commit();
    }
    EXPECT_EQ(DbConnection.Execute(QStringLiteral("select pname from pinfo where pcode='S'")).at(0, 0).toString(),
              QStringLiteral("saved"));
}

// Another program keeps the file long after the copy gave up: the program
// waits to reopen it without a time limit, drawing and answering all the
// while, and goes on once the file is free; or the user leaves.
TEST_F(BackupWindowTest, WaitingToReopenKeepsTheProgramAliveUntilTheFileIsFree)
{
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "the user leaves" : "the user waits");
        boxes.boxes.clear();
        ended = 0;
        auto w = window();
        w->BusyWaitMs = 300;
        w->ReopenRetryMs = 50;
        w->TxtDestination->setText(folder + u'/');
        DbConnection.Close();
        Connection holder;
        holder.Open(env->connString());
        holder.ExecuteNonQuery(QStringLiteral("BEGIN EXCLUSIVE"));
        holder.ExecuteNonQuery(QStringLiteral("insert into pinfo (pcode,pname) values ('H','held')"));

        // A timer of the program's own: it keeps firing while the window waits.
        int ticks = 0;
        int ticksWhileWaiting = 0;
        bool sawWait = false;
        QTimer program;
        program.setInterval(20);
        QObject::connect(&program, &QTimer::timeout, [&] {
            ++ticks;
            auto* wait = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!wait || wait->objectName() != QLatin1String("ReopenWait"))
                return;
            sawWait = true;
            EXPECT_EQ(ended, 0) << "the program never ends by itself";
            EXPECT_FALSE(DbConnection.IsOpen());
            // Closing the box is no answer.
            wait->close();
            if (++ticksWhileWaiting < 30)
                return;
            if (leave)
                wait->findChild<QPushButton*>(QStringLiteral("CmdLeave"))->click();
            else if (holder.IsOpen())
                holder.Close();   // the other program ends: its write is undone
        });
        program.start();
        w->CmdBackup_Click();
        program.stop();

        EXPECT_TRUE(sawWait);
        EXPECT_GE(ticksWhileWaiting, 30);
        ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.lastText().toStdString();
        EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("备份失败!\n") + dbCauseSentence(DbCause::Busy)))
            << boxes.boxes[0].text.toStdString();
        if (leave) {
            EXPECT_EQ(ended, 1);
            EXPECT_FALSE(DbConnection.IsOpen());
            holder.Close();
            DbConnection.SetExclusive(false);
            DbConnection.Open(env->connString());
        } else {
            EXPECT_EQ(ended, 0);
            ASSERT_TRUE(DbConnection.IsOpen());
            env->exec(QStringLiteral("insert into pinfo (pcode,pname) values ('S','saved')"));
            EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from pinfo where pcode in ('S','H')")),
                      QStringLiteral("1"));
        }
    }
}

TEST_F(BackupWindowTest, TheMenuOpensTheWindowModally)
{
    admin::WireMenus();
    ASSERT_TRUE(main->IsWired(main->mnuBackup));
    main->mnuBackup->setEnabled(true);
    const bool seen = whileModal<FrmBackup>([&] { main->mnuBackup->trigger(); },
                                            [](FrmBackup* w) { w->CmdExit->click(); });
    EXPECT_TRUE(seen);
}

} // namespace
