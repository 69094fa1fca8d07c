// As a new user meets it: a backup from the main program, the program
// closed, the database file damaged, the check and repair and then the
// restore of the backup with the backup tool, and a sign-in to the same data.
#include "admin/FrmBackup.h"
#include "backuptool/FrmMain.h"
#include "backuptool_fixture.h"
#include "core/test_mdimain_fixture.h"
#include "support/ScriptedCopyProgress.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

using namespace pellory;
using namespace pellory::test;

namespace {

class RoadTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        DbConnection.SetExclusive(false);
        setAppTitle(QString());
        MainWindowTest::TearDown();
    }
    // The main program starts again on the file and ADMIN signs in.
    void startAndSignIn()
    {
        DbConnection.SetExclusive(false);  // a new start sets no mode
        DbConnection.Open(ConnString);
        main = &MDIMain::instance();
        main->EndProgram = [this] { ++ended; };
        main->show();
        signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
    }
    void closeMainProgram()
    {
        MDIMain::unload();
        flushDeletes();
        DbConnection.Close();
    }
    QString records() { return env->scalar(QStringLiteral("select count(*) from Tbl_InExData")); }
    ScriptedCopyProgress progress;
};

TEST_F(RoadTest, BackUpDamageRepairRestoreAndSignInAgain)
{
    signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
    ASSERT_EQ(main->Panel(1)->text(), QStringLiteral("欢迎您，系统管理员"));
    const int first = env->scalar(QStringLiteral("PRAGMA page_count")).toInt() + 1;
    const int pageSize = env->scalar(QStringLiteral("PRAGMA page_size")).toInt();
    {
        Transaction tx(db());
        for (int i = 1; i <= 1500; ++i)
            db().ExecuteNonQuery(QStringLiteral("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,"
                                                "Abstract,RecStatus,UserID) values (%1,'9001',1,1,'2026-02-01',"
                                                "'午餐和一些写得很长的摘要文字，占满页面','','ADMIN')")
                                     .arg(i));
        tx.commit();
    }
    const int last = env->scalar(QStringLiteral("PRAGMA page_count")).toInt();

    // Back up from the main program.
    const QString folder = env->root() + QStringLiteral("/usb/");
    QDir().mkpath(folder);
    {
        FrmBackup backup(main);
        backup.TxtDestination->setText(folder);
        backup.CmdBackup->click();
        EXPECT_EQ(boxes.lastText(), QStringLiteral("备份成功!"));
    }
    const QStringList backups = QDir(folder).entryList({QStringLiteral("Backup_*.bak")});
    ASSERT_EQ(backups.size(), 1);

    // Close it, then a page of the records goes bad on disk.
    closeMainProgram();
    const QByteArray intact = readAll(env->dbPath());
    int damaged = 0;
    for (int page = first + (last - first) / 2; page <= last && !damaged; ++page) {
        damageFilePage(env->dbPath(), page, pageSize);
        Connection probe;
        probe.Open(env->connString());
        if (fails(probe, QStringLiteral("select sum(length(Abstract)) from Tbl_InExData not indexed")))
            damaged = page;
        else
            writeAll(env->dbPath(), intact);
    }
    ASSERT_GT(damaged, 0);

    // The backup tool checks and repairs: the damaged rows are reported lost,
    // everything else is there.
    setAppTitle(QStringLiteral("Trobisk"));
    backuptool::FrmMain tool;
    boxes.boxes.clear();
    tool.CmdFix->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("修复完成，但有数据无法读取而丢失：\nTbl_InExData：丢失 ")))
        << boxes.lastText().toStdString();
    EXPECT_EQ(boxes.boxes[0].style, mb::Exclamation);
    startAndSignIn();
    EXPECT_EQ(main->Panel(1)->text(), QStringLiteral("欢迎您，系统管理员"));
    const int kept = records().toInt();
    EXPECT_GT(kept, 1400);
    EXPECT_LT(kept, 1500);
    closeMainProgram();

    // The backup brings every record back.
    boxes.boxes.clear();
    tool.TxtResPath->setText(folder + backups[0]);
    tool.CmdRestore->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("恢复成功!"));
    startAndSignIn();
    EXPECT_EQ(main->Panel(1)->text(), QStringLiteral("欢迎您，系统管理员"));
    EXPECT_EQ(records(), QStringLiteral("1500"));
    EXPECT_EQ(env->scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

} // namespace
