// Who keeps the backup tool from the database file, and what the tool says:
// another copy of the tool restoring is not taken for the main program, and
// a main program that keeps the file to itself after its own backup is named
// as the one to close.
#include "backuptool/FrmMain.h"
#include "backuptool/ProgramsGuard.h"
#include "backuptool_fixture.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "platform/DbCause.h"
#include "platform/WindowFinder.h"
#include "support/MainProgramHold.h"
#include "support/ScriptedCopyProgress.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using namespace pellory;
using namespace pellory::backuptool;
using namespace pellory::test;

namespace {

class FileUserTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        backup = folder + QStringLiteral("/good.bak");
        ASSERT_TRUE(QFile::copy(env->dbPath(), backup));
    }

    QString backup;
    ScriptedCopyProgress progress;
};

TEST_F(FileUserTest, EachHolderIsNamedForWhatItIs)
{
    EXPECT_EQ(WhoUsesTheFile(), FileUser::Nobody);
    {
        // Another copy of the tool restoring holds every program's lock.
        ProgramsGuard otherCopy;
        ASSERT_TRUE(otherCopy.acquire());
        EXPECT_EQ(WhoUsesTheFile(), FileUser::OtherTool);
    }
    {
        windows::InstanceLock main{QStringLiteral("Ledvorn")};
        ASSERT_TRUE(main.tryLock());
        EXPECT_EQ(WhoUsesTheFile(), FileUser::MainProgram);
    }
    {
        windows::InstanceLock update{QStringLiteral("Brisolt")};
        ASSERT_TRUE(update.tryLock());
        EXPECT_EQ(WhoUsesTheFile(), FileUser::UpdateProgram);
    }
    EXPECT_EQ(WhoUsesTheFile(), FileUser::Nobody);
}

TEST_F(FileUserTest, ARestoreWhileAnotherCopyRestoresSaysSoAndChangesNothing)
{
    const QByteArray current = readAll(env->dbPath());
    {
        Connection later;
        later.Open(env->connString());
        later.ExecuteNonQuery(QStringLiteral("insert into pinfo (pcode,pname) values ('NEW','after the backup')"));
    }
    const QByteArray before = readAll(env->dbPath());
    ASSERT_NE(before, current);
    {
        ProgramsGuard otherCopy;
        ASSERT_TRUE(otherCopy.acquire());
        window->TxtResPath->setText(backup);
        window->CmdRestore->click();
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("另一个Trobisk正在恢复或修复数据文件，请等它完成后再试！"));
        EXPECT_EQ(boxes.boxes[1].style, mb::Exclamation);
        EXPECT_EQ(readAll(env->dbPath()), before);
    }
    // Once that copy is done, the restore goes through.
    boxes.boxes.clear();
    window->CmdRestore->click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("恢复成功!"));
    EXPECT_EQ(readAll(env->dbPath()), current);
}

TEST_F(FileUserTest, ARepairWhileAnotherCopyRestoresSaysSoAndChangesNothing)
{
    window.reset();
    DbConnection.Open(env->connString());
    const auto [first, last] = fill();
    damageFirstPageWhere(first, last, [](Connection& c) {
        return c.Execute(QStringLiteral("PRAGMA integrity_check")).at(0, 0).toString() != QLatin1String("ok");
    });
    DbConnection.Close();
    const QByteArray damaged = readAll(env->dbPath());
    window = std::make_unique<FrmMain>();
    ProgramsGuard otherCopy;
    ASSERT_TRUE(otherCopy.acquire());
    window->CmdFix->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("另一个Trobisk正在恢复或修复数据文件，请等它完成后再试！"));
    EXPECT_EQ(readAll(env->dbPath()), damaged);
}

// After its own backup the main program holds the file exclusively until it
// ends: the tool's backup names it as the one to close, rather than a writer
// to wait for.
TEST_F(FileUserTest, ABackupUnderTheMainProgramsExclusiveHoldNamesIt)
{
    MainProgramHold main;
    ASSERT_TRUE(main.take(env->connString()));

    window->TxtBackPath->setText(folder + u'/');
    window->CmdBackup->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("备份失败!\nPellory正在使用数据文件，请先关闭Pellory，再进行备份！"));
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("错误"));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("Backup_*")}, QDir::Files), QStringList());

    // Held by some other program, the file is a busy file as before.
    main.running.unlock();
    boxes.boxes.clear();
    window->CmdBackup->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("备份失败!\n") + dbCauseSentence(DbCause::Busy)))
        << boxes.boxes[0].text.toStdString();

    // Once the main program has ended, the backup is made.
    main.conn.Close();
    boxes.boxes.clear();
    window->CmdBackup->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("备份成功!"));
}

} // namespace
