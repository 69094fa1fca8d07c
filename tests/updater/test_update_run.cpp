// The update run end to end against a local HTTP server: the happy road, and
// each way it can fail, checking the message, the recorded version and the
// files byte for byte.
#include "update_fixture.h"

#include "platform/DbCause.h"
#include "platform/FlexGrid.h"
#include "platform/WindowFinder.h"
#include "support/MainProgramHold.h"
#include "support/HostileValues.h"
#include "support/ReadOnlyPath.h"
#include "updater/UpdateStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <thread>

using namespace pellory;
using namespace pellory::test;

namespace {

class UpdateRun : public UpdateRunTest {
protected:
    // Every test starts at version 1.9.0 with old copies of the program and the help file in
    // place, and serves the three new files. The pinfo row count and the raw database bytes are
    // kept so that later checks can show nothing changed.
    void SetUp() override
    {
        UpdateRunTest::SetUp();
        env->exec(QStringLiteral("update Para set VersionNo='1.9.0'"));
        QDir().mkpath(sys() + QStringLiteral("/docs"));
        writeFile(appDir + QStringLiteral("/Ledvorn.bin"), oldProgram);
        writeFile(sys() + QStringLiteral("/docs/help.txt"), oldHelp);
        serveFile(QStringLiteral("Ledvorn.bin"), newProgram);
        serveFile(QStringLiteral("help.txt"), newHelp);
        serveFile(QStringLiteral("pellory.cfg"), newConfig);
        pinfoRows = env->scalar(QStringLiteral("select count(*) from pinfo"));
        dbBefore = readFile(env->dbPath());
    }

    // A list of four items: a program for the application folder, a
    // statement, a help file for a folder under the system folder (marked
    // for registration) and a file for the Windows folder; a fifth section
    // lies past Total and must never be read.
    QByteArray list(const QByteArray& statement = "insert into pinfo (pcode, pname) values ('NEWS', 'it''s here')",
                    const QByteArray& firstDest = "Ledvorn.bin") const
    {
        // The offered 1.10.0 is above 1.9.0 only when the parts compare as numbers: 10 > 9.
        // Compared as text, "1.10.0" sorts below "1.9.0". Lines end in CRLF. The empty DestType of
        // No3 puts help.txt under sys(), as the success test checks. The doubled quote in the
        // default statement stores it's here.
        return "[SystemVersion]\r\nCurrent=1.10.0\r\nUpdateDate=2026-12-01\r\n"
               "[ListCount]\r\nTotal=4\r\n"
               "[No1]\r\nSourcePath="
            + fileUrl(QStringLiteral("Ledvorn.bin")).toUtf8() + "\r\nFileName=Ledvorn.bin\r\nDestPath=" + firstDest
            + "\r\nDestType=APP_PATH\r\nRegister=N\r\n"
              "[No2]\r\nIsSQLScript=Y\r\nSQL="
            + statement
            + "\r\n"
              "[No3]\r\nSourcePath="
            + fileUrl(QStringLiteral("help.txt")).toUtf8()
            + "\r\nFileName=help.txt\r\nDestPath=docs\\help.txt\r\nDestType=\r\nRegister=Y\r\n"
              "[No4]\r\nSourcePath="
            + fileUrl(QStringLiteral("pellory.cfg")).toUtf8()
            + "\r\nFileName=pellory.cfg\r\nDestPath=pellory.cfg\r\nDestType=WIN_PATH\r\n"
              "[No5]\r\nIsSQLScript=Y\r\nSQL=delete from pinfo\r\n";
    }

    // The version stays 1.9.0, no 'NEWS' row exists, and pinfo keeps its SetUp row count, so no
    // statement took effect.
    void expectNothingChanged()
    {
        EXPECT_EQ(version(), QStringLiteral("1.9.0"));
        EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from pinfo where pcode='NEWS'")), QStringLiteral("0"));
        EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from pinfo")), pinfoRows);
    }
    // The program and help file keep their old bytes, and nothing was written into the Windows
    // folder.
    void expectFilesOld()
    {
        EXPECT_EQ(readFile(appDir + QStringLiteral("/Ledvorn.bin")), oldProgram);
        EXPECT_EQ(readFile(sys() + QStringLiteral("/docs/help.txt")), oldHelp);
        EXPECT_FALSE(QFile::exists(win() + QStringLiteral("/pellory.cfg")));
    }
    void expectFailureBox(const QString& part)
    {
        ASSERT_FALSE(boxes.boxes.empty());
        const ShownBox& box = boxes.boxes.back();
        EXPECT_EQ(box.title, QStringLiteral("错误"));
        // Only the bits kept by the mask are compared with Critical, so other flags in the style
        // may differ.
        EXPECT_EQ(box.style & 0x70, mb::Critical);
        EXPECT_TRUE(box.text.contains(part)) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains(QStringLiteral("系统完成升级"))) << box.text.toStdString();
        // busyAtBox holds, for each box, whether the wait cursor was on when it appeared. The
        // failure box must appear with it off.
        EXPECT_FALSE(boxes.busyAtBox.back()) << "the wait cursor must be gone when the box shows";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    const QByteArray oldProgram = QByteArrayLiteral("old program, longer than the new one");
    // The length 26 keeps the bytes after the NUL. The new program is also shorter than the old
    // one, so a copy that did not truncate would leave the old tail and fail the byte comparison.
    const QByteArray newProgram = QByteArray("\x7f" "ELF new program\0with a NUL", 26);
    const QByteArray oldHelp = QByteArrayLiteral("old help");
    // CRLF and non-ASCII text check that the file arrives with its line ends and UTF-8 bytes
    // untouched.
    const QByteArray newHelp = QByteArrayLiteral("new help\r\n第二行\r\n");
    const QByteArray newConfig = QByteArrayLiteral("[cfg]\nx=1\n");
    QString pinfoRows;
    QByteArray dbBefore;
};

TEST_F(UpdateRun, BringsFilesAndDatabaseToTheOfferedVersion)
{
    serveList(list());
    FrmMain& w = openWindow();
    EXPECT_EQ(w.TxtBackPath->text(), server.url(QStringLiteral("upd/")).toString());
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Done);

    // Exactly two boxes appear: the Internet question answered Yes by default, and the success box
    // in the OK-only style.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("请您确保系统现在能够连接Internet，确定？"));
    EXPECT_EQ(boxes.boxes[0].style, mb::YesNo | mb::Question);
    EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("系统完成升级！"));
    EXPECT_EQ(boxes.boxes[1].style, mb::OKOnly);
    EXPECT_EQ(boxes.boxes[1].title, QStringLiteral("恭喜"));
    EXPECT_FALSE(boxes.busyAtBox[1]);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    EXPECT_EQ(version(), QStringLiteral("1.10.0"));
    EXPECT_EQ(env->scalar(QStringLiteral("select pname from pinfo where pcode='NEWS'")), QStringLiteral("it's here"));
    // Total=4, so the No5 delete never runs. Only the 'NEWS' insert adds a row.
    EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from pinfo")), QString::number(pinfoRows.toInt() + 1))
        << "the section past Total must not run";
    EXPECT_EQ(readFile(appDir + QStringLiteral("/Ledvorn.bin")), newProgram);
    EXPECT_EQ(readFile(sys() + QStringLiteral("/docs/help.txt")), newHelp);
    EXPECT_EQ(readFile(win() + QStringLiteral("/pellory.cfg")), newConfig);
    // The downloaded copy and the list stay after the run. The error-page test shows that such a
    // leftover copy is never installed in place of a failed download.
    EXPECT_EQ(readFile(appDir + QStringLiteral("/Update/Ledvorn.bin")), newProgram) << "downloads stay";
    EXPECT_EQ(readFile(sys() + QStringLiteral("/uplist.ini")), list()) << "the list stays";

    // The window: rows numbered by their sections, all done, hidden columns
    // carrying address, destination and flag.
    ASSERT_EQ(w.GrdData->Rows(), 4);
    // Grid rows take the section numbers of the file items only. No2 is a statement, so the rows
    // read 1, 3, 4 and the statement goes to LstSQL.
    const QString numbers[] = {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")};
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(w.GrdData->TextMatrix(r, 0), numbers[r - 1]);
        EXPECT_EQ(w.GrdData->TextMatrix(r, 3), QStringLiteral("√"));
    }
    EXPECT_EQ(w.GrdData->TextMatrix(2, 1), fileUrl(QStringLiteral("help.txt")));
    EXPECT_EQ(w.GrdData->TextMatrix(2, 2), QStringLiteral("help.txt"));
    EXPECT_EQ(w.GrdData->TextMatrix(2, 4), sys() + QStringLiteral("/docs/help.txt"));
    EXPECT_EQ(w.GrdData->TextMatrix(2, 5), QStringLiteral("Y"));
    ASSERT_EQ(w.LstSQL->count(), 1);
    EXPECT_EQ(w.LstSQL->item(0)->text(), QStringLiteral("insert into pinfo (pcode, pname) values ('NEWS', 'it''s here')"));
    EXPECT_FALSE(w.LblA->isHidden());
    EXPECT_FALSE(w.LblB->isHidden());
    EXPECT_FALSE(w.LblC->isHidden());
    // After Done the update button is hidden but left enabled, and closing is no longer blocked.
    EXPECT_TRUE(w.BtnUpdate->isHidden());
    EXPECT_TRUE(w.BtnUpdate->isEnabled());
    EXPECT_FALSE(w.closingBlocked());
    // The list is fetched first, then the files in item order, each once.
    EXPECT_EQ(server.requests,
              (QStringList{QStringLiteral("/upd/uplist.ini"), QStringLiteral("/files/Ledvorn.bin"),
                           QStringLiteral("/files/help.txt"), QStringLiteral("/files/pellory.cfg")}));
}

TEST_F(UpdateRun, MissingUpdateFolderIsMade)
{
    // With the download folder removed, the run recreates it and the downloads land there.
    QDir(appDir + QStringLiteral("/Update")).removeRecursively();
    serveList(list());
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Done);
    EXPECT_EQ(readFile(appDir + QStringLiteral("/Update/help.txt")), newHelp);
    EXPECT_EQ(version(), QStringLiteral("1.10.0"));
}

TEST_F(UpdateRun, NoAtTheQuestionDoesNothing)
{
    serveList(list());
    // Answering No returns NotRun before any request, with the single question box shown and the
    // button still visible.
    boxes.answer(mb::No);
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::NotRun);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_FALSE(window->BtnUpdate->isHidden());
    expectNothingChanged();
}

TEST_F(UpdateRun, SameOrOlderVersionSaysLatest)
{
    struct Case {
        const char* installed;
        const char* offered;
    };
    // Each pair has the installed version at or above the offered one. "10" against "9" must count
    // as newer; compared as text, "9" sorts above "10" and the run would go ahead. "2.0" against
    // "1.10" is the same check with parts.
    const Case cases[] = {{"1.10.0", "1.10.0"}, {"1.10.0", "1.9.9"}, {"10", "9"}, {"2.0", "1.10"}};
    for (const Case& c : cases) {
        env->exec(QStringLiteral("update Para set VersionNo='%1'").arg(QLatin1String(c.installed)));
        serveList("[SystemVersion]\nCurrent=" + QByteArray(c.offered)
                  + "\n[ListCount]\nTotal=1\n[No1]\nIsSQLScript=Y\nSQL=delete from pinfo\n");
        boxes.boxes.clear();
        boxes.busyAtBox.clear();
        // Each case starts from a fresh window and empty box records. The version is set anew on
        // every pass.
        window.reset();
        EXPECT_EQ(runUpdate(), FrmMain::RunResult::UpToDate) << c.offered;
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("系统已经为最新版本，无需要升级！"));
        EXPECT_EQ(boxes.boxes[1].style, mb::OKOnly);
        EXPECT_FALSE(boxes.busyAtBox[1]);
        EXPECT_EQ(version(), QLatin1String(c.installed));
        EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from pinfo")), pinfoRows);
        EXPECT_TRUE(window->BtnUpdate->isHidden());
        EXPECT_TRUE(window->LblB->isHidden());
    }
}

// A list saved as UTF-16 is read; a list that holds no version is said to
// be unreadable, not taken for "up to date".
TEST_F(UpdateRun, AUtf16ListIsReadAndAListWithoutVersionIsRefused)
{
    const QString text = QStringLiteral("[SystemVersion]\r\nCurrent=2.0\r\n[ListCount]\r\nTotal=1\r\n"
                                        "[No1]\r\nIsSQLScript=Y\r\nSQL=insert into pinfo (pcode, pname) values ('NEWS', '新')\r\n");
    // Builds UTF-16LE by hand: the FF FE mark, then each character's low byte before its high
    // byte. The non-ASCII value checks that the text reaches the database intact.
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : text)
        utf16.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    serveList(utf16);
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Done);
    EXPECT_EQ(version(), QStringLiteral("2.0"));
    EXPECT_EQ(env->scalar(QStringLiteral("select pname from pinfo where pcode='NEWS'")), QStringLiteral("新"));

    // The explicit length 11 keeps the leading NUL. With no version section the run fails as
    // unreadable, and the 2.0 from the first run stays.
    serveList(QByteArray("\x00\x01garbage\xFF", 11));
    window.reset();
    boxes.boxes.clear();
    boxes.busyAtBox.clear();
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::ListFailed);
    expectFailureBox(QStringLiteral("无法读取更新列表"));
    EXPECT_EQ(version(), QStringLiteral("2.0"));
}

TEST_F(UpdateRun, NoItemsStillRecordsTheVersion)
{
    // "Total=abc" counts as no items. The new version is still recorded, and No1's delete never
    // runs.
    serveList("[SystemVersion]\nCurrent=2.0\n[ListCount]\nTotal=abc\n[No1]\nIsSQLScript=Y\nSQL=delete from pinfo\n");
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Done);
    EXPECT_EQ(version(), QStringLiteral("2.0"));
    EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from pinfo")), pinfoRows);
}

TEST_F(UpdateRun, MissingListEndsTheRunAndAnEarlierListIsNotRead)
{
    // A list of an earlier run, whose statement has run already.
    const QByteArray earlier = list("insert into pinfo (pcode, pname) values ('OLD', 'again')");
    // sys()/uplist.ini holds an earlier run's list. The server has none, so the run must stop
    // without reading the old file. That file stays byte for byte, and its 'OLD' statement does
    // not run again.
    writeFile(sys() + QStringLiteral("/uplist.ini"), earlier);
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::ListFailed);
    expectFailureBox(QStringLiteral("无法下载更新列表"));
    expectNothingChanged();
    expectFilesOld();
    EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from pinfo where pcode='OLD'")), QStringLiteral("0"));
    EXPECT_EQ(readFile(sys() + QStringLiteral("/uplist.ini")), earlier);
    EXPECT_EQ(server.requests, QStringList{QStringLiteral("/upd/uplist.ini")});
    EXPECT_FALSE(window->BtnUpdate->isHidden()) << "nothing was done: it may be tried again";
    EXPECT_TRUE(window->LblA->isHidden());
    EXPECT_TRUE(window->BtnUpdate->isEnabled());
}

TEST_F(UpdateRun, ErrorPageForAFileIsNeverInstalled)
{
    serveList(list());
    // The 404 body must not be installed, and the stale copy in the download folder must not stand
    // in for it. The error text must also name the version still installed.
    server.set(QStringLiteral("files/Ledvorn.bin"), HttpAnswer{404, "<html>Not Found</html>"});
    // The same file from an earlier run lies in the download folder.
    const QByteArray stale = QByteArrayLiteral("stale download of an earlier run");
    writeFile(appDir + QStringLiteral("/Update/Ledvorn.bin"), stale);

    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Failed);
    expectFailureBox(QStringLiteral("第1项（Ledvorn.bin）下载失败"));
    EXPECT_TRUE(boxes.boxes.back().text.contains(QStringLiteral("1.9.0")));
    expectNothingChanged();
    EXPECT_EQ(readFile(appDir + QStringLiteral("/Ledvorn.bin")), oldProgram);
    EXPECT_EQ(readFile(appDir + QStringLiteral("/Update/Ledvorn.bin")), stale);
    // The other files did arrive and are in place; only they are ticked.
    EXPECT_EQ(readFile(sys() + QStringLiteral("/docs/help.txt")), newHelp);
    // Row 1 is the failed program and gets no tick. Row 2, the help file, is ticked, and LblC
    // stays hidden.
    EXPECT_EQ(window->GrdData->TextMatrix(1, 3), QString());
    EXPECT_EQ(window->GrdData->TextMatrix(2, 3), QStringLiteral("√"));
    EXPECT_TRUE(window->LblC->isHidden());
}

TEST_F(UpdateRun, TimeOutFailsWithTheWindowHeldOpen)
{
    serveList(list());
    // The help file's answer is set so that its download waits until the 400 ms limit set below
    // runs out.
    server.set(QStringLiteral("files/help.txt"), HttpAnswer{200, "", true});
    FrmMain& w = openWindow();
    w.DownloadTimeoutMs = 400;
    // While the download waits, the run's buttons are off.
    bool checked = false;
    QTimer probe;
    probe.setInterval(50);
    // Runs from the event loop while runUpdate waits, checking once the first time Running() is
    // true. The run button must be off, exit and close on, and the wait cursor set. Closing with
    // No answered must leave the window shown.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (checked || !w.Running())
            return;
        checked = true;
        EXPECT_FALSE(w.BtnUpdate->isEnabled());
        EXPECT_TRUE(w.CmdExit->isEnabled());
        EXPECT_TRUE(w.XpClose->isEnabled());
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        // Closing asks whether to stop the run; No lets it go on.
        boxes.answer(mb::No);
        w.close();
        EXPECT_TRUE(w.isVisible());
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("正在升级，确定要停止升级并退出吗？")));
    });
    w.show();
    probe.start();
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Failed);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(w.isVisible());
    expectFailureBox(QStringLiteral("超时"));
    EXPECT_TRUE(boxes.boxes.back().text.contains(QStringLiteral("help.txt")));
    expectNothingChanged();
    EXPECT_EQ(readFile(sys() + QStringLiteral("/docs/help.txt")), oldHelp);
    EXPECT_FALSE(QFile::exists(appDir + QStringLiteral("/Update/help.txt")));
    EXPECT_TRUE(w.CmdExit->isEnabled());
    // After the failure, exit is enabled and closing is no longer blocked.
    EXPECT_FALSE(w.closingBlocked());
}

// A server that sends a byte now and then never lets the idle time-out run
// out; the download's whole limit ends it.
TEST_F(UpdateRun, ATricklingServerEndsAtTheDownloadsLimit)
{
    // With the help file's answer trickling in, only the 400 ms limit on the whole download can
    // end it. The elapsed check shows the run ended well before 10 s.
    serveList(list());
    server.set(QStringLiteral("files/help.txt"), HttpAnswer{200, QByteArray(200, 'h'), false, -1, 100});
    FrmMain& w = openWindow();
    w.DownloadTimeoutMs = 400;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Failed);
    EXPECT_LT(clock.elapsed(), 10000);
    expectFailureBox(QStringLiteral("下载太慢"));
    EXPECT_TRUE(boxes.boxes.back().text.contains(QStringLiteral("help.txt")));
    expectNothingChanged();
    EXPECT_EQ(readFile(sys() + QStringLiteral("/docs/help.txt")), oldHelp);
    EXPECT_FALSE(QFile::exists(appDir + QStringLiteral("/Update/help.txt")));
}

// Closing during a run asks; Yes stops the download under way, records
// nothing, leaves every file as it was and closes the window.
TEST_F(UpdateRun, ClosingDuringARunStopsItAndRecordsNothing)
{
    serveList(list());
    server.set(QStringLiteral("files/help.txt"), HttpAnswer{200, "", true});
    FrmMain& w = openWindow();
    // The 20 s limit is above the 10 s bound below, so a return inside 10 s shows the run ended
    // because of the Yes to the stop question, not a time-out.
    w.DownloadTimeoutMs = 20000;
    bool asked = false;
    QTimer probe;
    probe.setInterval(50);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // The probe waits until help.txt has been requested, so the stop lands on the stalled
        // download. The box before last is the stop question; the last states the version
        // unchanged.
        if (asked || !w.Running() || server.requests.filter(QStringLiteral("help.txt")).isEmpty())
            return;
        asked = true;
        w.CmdExit->click();
    });
    w.show();
    probe.start();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Stopped);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(asked);
    ASSERT_GE(boxes.boxes.size(), 3u);
    EXPECT_TRUE(boxes.boxes[boxes.boxes.size() - 2].text.startsWith(QStringLiteral("正在升级，确定要停止升级并退出吗？")));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("升级已停止，版本仍为“1.9.0”，数据库没有改动。"));
    EXPECT_FALSE(w.isVisible());
    expectNothingChanged();
    expectFilesOld();
    EXPECT_FALSE(QFile::exists(appDir + QStringLiteral("/Update/help.txt")));
}

TEST_F(UpdateRun, FailingStatementUndoesEveryStatementAndKeepsTheVersion)
{
    QByteArray text = list();
    // Total rises to 5 and the No5 delete becomes an insert into a missing table. That failure
    // undoes the 'NEWS' insert of item 2, while the files already copied stay new.
    text.replace("Total=4", "Total=5");
    text.replace("delete from pinfo", "insert into NoSuchTable values (1)");
    serveList(text);
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Failed);
    expectFailureBox(QStringLiteral("no such table"));
    EXPECT_TRUE(boxes.boxes.back().text.contains(QStringLiteral("第5项")));
    expectNothingChanged();
    // Files are in place; the next run copies them again and retries the statements.
    EXPECT_EQ(readFile(appDir + QStringLiteral("/Ledvorn.bin")), newProgram);
}

TEST_F(UpdateRun, StatementsMayNotTouchTransactionsFilesOrTheKey)
{
    const QByteArray attached = (env->root() + QStringLiteral("/stolen.db")).toUtf8();
    // Each statement, alone or after a semicolon, would end or open a transaction, attach or
    // detach a database, change the key or allow schema writes. Empty and blank text is included
    // too. Each must fail at item 2 with no transaction left open and no attached file created.
    const QByteArray statements[] = {
        "COMMIT",
        "BEGIN",
        "ROLLBACK",
        "END",
        "SAVEPOINT s",
        "RELEASE s",
        "ATTACH DATABASE '" + attached + "' AS x KEY ''",
        "DETACH DATABASE main",
        "PRAGMA rekey = 'other'",
        "PRAGMA key = 'other'",
        "PRAGMA writable_schema = 1",
        "update pinfo set pname='x'; COMMIT",
        "",
        "   ",
    };
    for (const QByteArray& statement : statements) {
        boxes.boxes.clear();
        boxes.busyAtBox.clear();
        window.reset();
        serveList(list(statement));
        EXPECT_EQ(runUpdate(), FrmMain::RunResult::Failed) << statement.constData();
        expectFailureBox(QStringLiteral("第2项"));
        expectNothingChanged();
        EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from pinfo where pname='x'")), QStringLiteral("0"));
        EXPECT_FALSE(QFile::exists(QString::fromUtf8(attached))) << statement.constData();
        EXPECT_EQ(DbConnection.TransactionDepth(), 0);
    }
    // The file still opens with its own key.
    DbConnection.Close();
    EXPECT_NO_THROW(DbConnection.Open(env->connString()));
    EXPECT_EQ(version(), QStringLiteral("1.9.0"));
    // And the guard is gone once the run is over.
    EXPECT_NO_THROW(DbConnection.ExecuteNonQuery(QStringLiteral("PRAGMA user_version = 1")));
}

TEST_F(UpdateRun, StatementCutAt255IsNotRun)
{
    // The statement is over 300 characters. The run must refuse it as cut off rather than run the
    // first 255 characters.
    const QByteArray longStatement =
        "insert into pinfo (pcode, pname) values ('LONG', '" + QByteArray(250, 'x') + "')";
    serveList(list(longStatement));
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Failed);
    expectFailureBox(QStringLiteral("截断"));
    expectNothingChanged();
    EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from pinfo where pcode='LONG'")), QStringLiteral("0"));
}

TEST_F(UpdateRun, HostileDestinationsAreRefusedBeforeAnyDownload)
{
    // The cases: climbs out of the application folder, absolute POSIX and drive paths, an empty
    // path, the database file, its journal and the list reached by climbing, and a 300-character
    // name. Each must fail at item 1 before Ledvorn.bin is requested.
    const QByteArray destinations[] = {
        "..\\..\\evil.bin",
        "../outside.bin",
        "/tmp/evil.bin",
        "C:\\Windows\\evil.bin",
        "",
        "..\\win\\system\\Money.DLL",
        "..\\win\\system\\uplist.ini",
        "..\\win\\system\\Money.DLL-journal",
        QByteArray(300, 'a'),
    };
    const QStringList before = QDir(env->root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QByteArray& dest : destinations) {
        boxes.boxes.clear();
        boxes.busyAtBox.clear();
        server.requests.clear();
        window.reset();
        serveList(list("insert into pinfo (pcode, pname) values ('NEWS', 'x')", dest));
        EXPECT_EQ(runUpdate(), FrmMain::RunResult::Failed) << dest.constData();
        expectFailureBox(QStringLiteral("第1项"));
        EXPECT_FALSE(server.requests.contains(QStringLiteral("/files/Ledvorn.bin"))) << dest.constData();
        expectNothingChanged();
        EXPECT_EQ(readFile(appDir + QStringLiteral("/Ledvorn.bin")), oldProgram);
        // The database file's raw bytes must equal those taken in SetUp, and the root listing must
        // be unchanged.
        EXPECT_EQ(readFile(env->dbPath()), dbBefore) << dest.constData();
        EXPECT_EQ(QDir(env->root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before) << dest.constData();
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/evil.bin")));
}

TEST_F(UpdateRun, VersionIsRecordedInExactlyOneRow)
{
    // A second Para row with 1.9.0 makes the version update match two rows. The run fails, and the
    // 'NEWS' insert is undone.
    env->exec(QStringLiteral("insert into Para (VersionNo, UseCount) values ('1.9.0', 0)"));
    serveList(list());
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Failed);
    expectFailureBox(QStringLiteral("无法记录新版本"));
    EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from Para where VersionNo='1.9.0'")), QStringLiteral("2"));
    EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from pinfo where pcode='NEWS'")), QStringLiteral("0"));
}

TEST_F(UpdateRun, QuoteInTheVersionGoesInAsText)
{
    // The quote and the statement text after it are stored verbatim as the version, and pinfo
    // keeps its rows.
    serveList("[SystemVersion]\nCurrent=9.0'; drop table pinfo; --\n[ListCount]\nTotal=0\n");
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Done);
    EXPECT_EQ(version(), QStringLiteral("9.0'; drop table pinfo; --"));
    EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from pinfo")), pinfoRows);
}

} // namespace

namespace {

using namespace pellory;
using namespace pellory::test;

// Two copies of the update program at once: the second is refused before it
// opens the database, and a run overtaken by another one applies nothing.
class TwoRuns : public UpdateRunTest {
protected:
    // One statement item, numbered 2, that adds 100 to UseCount, so each applied run shows as 100
    // more.
    std::vector<StatementItem> counterPlus100() const
    {
        return {StatementItem{2, QStringLiteral("update Para set UseCount = coalesce(UseCount,0) + 100"), false}};
    }
    // coalesce makes a NULL count read as 0.
    qint64 useCount() { return env->scalar(QStringLiteral("select coalesce(UseCount,0) from Para")).toLongLong(); }
};

TEST_F(TwoRuns, ASecondCopyIsRefusedWithAMessage)
{
    // The test itself holds the instance lock under the program's name. Main must return 1 with
    // one box and leave DbConnection closed.
    windows::InstanceLock first{QLatin1String(ModUpdate::kProgramName)};
    ASSERT_TRUE(first.tryLock());
    DbConnection.Close();
    EXPECT_EQ(ModUpdate::Main(), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("系统在线升级已经在运行，不能同时运行两个！"));
    EXPECT_FALSE(DbConnection.IsOpen());
}

// A system folder nothing can be written into holds no lock: the program
// cannot tell whether another run is under way, and says what to look at.
TEST_F(TwoRuns, AFolderThatCannotBeWrittenIsNamedAsTheCause)
{
    DbConnection.Close();
    // Existing lock files are removed first so the read-only folder holds none. The test skips
    // where the folder cannot be made read-only for the current user.
    for (const QString& lock : QDir(sys()).entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::remove(sys() + u'/' + lock));
    ReadOnly folder(sys());
    if (!folder.done())
        GTEST_SKIP() << "this file system cannot make a folder read-only for the user running the tests";
    EXPECT_EQ(ModUpdate::Main(), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(dbCauseSentence(DbCause::Folder))) << boxes.boxes[0].text.toStdString();
    EXPECT_FALSE(DbConnection.IsOpen());
}

// After a backup the main program keeps the file to itself until it ends:
// the update program says to close it, in words; any other holder is a busy
// file.
TEST_F(TwoRuns, TheMainProgramKeepingTheFileIsNamedAsTheOneToClose)
{
    DbConnection.Close();
    // Three stages: while the hold has both running and conn, the message names Pellory as the
    // program to close. With running unlocked but conn still open, the busy cause is given. With
    // conn closed, ConnectDb succeeds without a box. The 300 ms busy timeout keeps the waits short
    // and is restored at the end.
    MainProgramHold main;
    ASSERT_TRUE(main.take(env->connString()));
    DbConnection.SetBusyTimeout(300);
    EXPECT_FALSE(ModUpdate::ConnectDb());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("无法打开数据库，不能升级：")));
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("\nPellory正在使用数据文件，请先关闭Pellory，再进行在线升级！\n")))
        << boxes.boxes[0].text.toStdString();

    main.running.unlock();
    boxes.boxes.clear();
    EXPECT_FALSE(ModUpdate::ConnectDb());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(u'\n' + dbCauseSentence(DbCause::Busy))) << boxes.boxes[0].text.toStdString();

    main.conn.Close();
    boxes.boxes.clear();
    EXPECT_TRUE(ModUpdate::ConnectDb());
    EXPECT_TRUE(boxes.boxes.empty());
    DbConnection.SetBusyTimeout(Connection::kBusyTimeoutMs);
}

TEST_F(TwoRuns, TheLaterOfTwoRunsFromOneVersionAppliesNothing)
{
    const QString from = version();
    const qint64 before = useCount();
    // Both calls start from the same version. The second finds 1.10.0 already recorded and applies
    // nothing, so UseCount rises by 100 only once. item 0 reports a failure outside any statement.
    UpdateStore::ApplyResult first = UpdateStore::ApplyStatements(counterPlus100(), QStringLiteral("1.10.0"), from);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    const UpdateStore::ApplyResult second = UpdateStore::ApplyStatements(counterPlus100(), QStringLiteral("1.10.0"), from);
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.item, 0);
    EXPECT_EQ(second.error, QStringLiteral("数据库的版本已被另一次升级改为“1.10.0”，本次的语句没有执行"));
    EXPECT_EQ(useCount(), before + 100);
    EXPECT_EQ(version(), QStringLiteral("1.10.0"));
}

// The other run is half-way through its transaction when this one applies:
// this one waits for the write lock, then finds the version changed. The
// other run commits only once this one reports that it is waiting.
TEST_F(TwoRuns, ARunThatWaitsForAnotherSeesItsVersion)
{
    const QString from = version();
    const qint64 before = useCount();
    std::atomic<bool> holding{false};
    std::atomic<bool> mineWaits{false};
    // The observer flags only waits on DbConnection. The other thread's immediate transaction has
    // already set the version and count, and it commits once this side is seen waiting, or after
    // 60 s. ApplyStatements then finds 1.10.0, and only the other thread's 100 is added.
    Connection::SetBusyObserver([&](const Connection& waiting, qint64) {
        if (&waiting == &DbConnection)
            mineWaits = true;
    });
    std::thread other([&] {
        Connection c;
        c.Open(env->connString());
        c.ExecuteNonQuery(QStringLiteral("BEGIN IMMEDIATE"));
        c.ExecuteNonQuery(QStringLiteral("update Para set UseCount = coalesce(UseCount,0) + 100, VersionNo='1.10.0'"));
        holding = true;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!mineWaits && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        c.ExecuteNonQuery(QStringLiteral("COMMIT"));
    });
    // Spins until the other thread holds the write lock, so ApplyStatements is sure to wait.
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const UpdateStore::ApplyResult mine = UpdateStore::ApplyStatements(counterPlus100(), QStringLiteral("1.10.0"), from);
    other.join();
    Connection::SetBusyObserver(nullptr);
    EXPECT_TRUE(mineWaits);
    EXPECT_FALSE(mine.ok);
    EXPECT_TRUE(mine.error.contains(QStringLiteral("1.10.0"))) << mine.error.toStdString();
    EXPECT_EQ(useCount(), before + 100);
}

// A version text from the update list is a value of the statements that
// check and move the version row, never a piece of them.
TEST_F(TwoRuns, AnyVersionTextIsStoredAsGivenAndFoundByTheNextRun)
{
    QString from = version();
    const qint64 before = useCount();
    // Each value becomes the next call's starting version. Every apply succeeding shows the stored
    // text is found exactly, and UseCount grows by 100 per value.
    for (const QString& next : HostileValues()) {
        SCOPED_TRACE(next.left(40).toStdString());
        const UpdateStore::ApplyResult r = UpdateStore::ApplyStatements(counterPlus100(), next, from);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(UpdateStore::InstalledVersion(), next);
        from = next;
    }
    EXPECT_EQ(useCount(), before + 100 * HostileValues().size());
}

} // namespace
