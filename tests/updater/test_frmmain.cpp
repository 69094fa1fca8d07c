// The update window as it opens, its buttons other than the run, and the
// program's start: its connection and what it says when it cannot open one.
#include "update_fixture.h"

#include "core/FormHelpers.h"
#include "platform/FlexGrid.h"
#include "support/RecordingLauncher.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

using namespace pellory;
using namespace pellory::test;

namespace {

using UpdateWindow = UpdateRunTest;

// Checks the window right after it opens: the title, each push button found by object name with
// its caption, the two tool buttons, the statement list, the four numbered group boxes, the three
// tick labels, the path box and the grid header. The last check shows that opening it raised no
// message box.
TEST_F(UpdateWindow, OpensWithItsControlsAndTheListAddress)
{
    FrmMain& w = openWindow();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Pellory在线升级"));
    const struct {
        const char* name;
        const char* text;
    } buttons[] = {{"BtnUpdate", "在线升级"}, {"CmdContact", "联系作者"}, {"CmdVisitWeb", "访问网站"}, {"CmdExit", "退出"}};
    for (const auto& b : buttons) {
        auto* button = w.findChild<QPushButton*>(QLatin1String(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.text));
    }
    EXPECT_NE(w.findChild<QToolButton*>(QStringLiteral("XpClose")), nullptr);
    EXPECT_NE(w.findChild<QToolButton*>(QStringLiteral("XpMin")), nullptr);
    EXPECT_NE(w.findChild<QListWidget*>(QStringLiteral("LstSQL")), nullptr);
    const struct {
        const char* name;
        const char* title;
    } groups[] = {{"xpgroupbox3", "1.服务器地址"},
                  {"xpgroupbox2", "2.分析下载更新列表"},
                  {"xpgroupbox1", "3.下载更新文件"},
                  {"xpgroupbox4", "4.更新文件"}};
    for (const auto& g : groups) {
        auto* box = w.findChild<QGroupBox*>(QLatin1String(g.name));
        ASSERT_NE(box, nullptr) << g.name;
        EXPECT_EQ(box->title(), QString::fromUtf8(g.title));
    }
    // The tick labels hold their mark from the start but stay hidden. test_update_run shows them
    // only after a run has passed each step.
    for (const char* mark : {"LblA", "LblB", "LblC"}) {
        auto* label = w.findChild<QLabel*>(QLatin1String(mark));
        ASSERT_NE(label, nullptr) << mark;
        EXPECT_EQ(label->text(), QStringLiteral("√"));
        EXPECT_TRUE(label->isHidden()) << mark;
    }
    auto* path = w.findChild<QLineEdit*>(QStringLiteral("TxtBackPath"));
    ASSERT_NE(path, nullptr);
    // The address is the fixture server's URL for "upd/". The next test deletes the 'WEBINI' and
    // 'WEB' rows of pinfo, and then this box stays empty.
    EXPECT_EQ(path->text(), server.url(QStringLiteral("upd/")).toString());
    EXPECT_EQ(w.LblPath->text(), QStringLiteral("路径:"));
    // The same text serves as the label (the path box's buddy) and as the box's accessible name.
    EXPECT_EQ(w.LblPath->buddy(), path);
    EXPECT_EQ(path->accessibleName(), QStringLiteral("路径:"));

    auto* grid = w.findChild<FlexGrid*>(QStringLiteral("GrdData"));
    ASSERT_NE(grid, nullptr);
    // The grid has only its header row. Columns 1, 4 and 5 have width 0 and no heading.
    // test_update_run reads the source address, the destination path and the register flag from
    // them.
    EXPECT_EQ(grid->Rows(), 1);
    ASSERT_EQ(grid->Cols(), 6);
    const QString heads[] = {QStringLiteral("序号"), QString(), QStringLiteral("文件名称"),
                             QStringLiteral("是否完成"), QString(), QString()};
    const int widths[] = {500, 0, 5700, 1000, 0, 0};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(grid->TextMatrix(0, c), heads[c]) << c;
        EXPECT_EQ(grid->ColWidth(c), widths[c]) << c;
    }
    EXPECT_FALSE(w.mask().isEmpty()) << "the curved outline";
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UpdateWindow, NoAddressRowsLeaveTheBoxEmptyAndTheRunReportsIt)
{
    // With both address rows gone the run fails at the list step with ListFailed. Visit-web also
    // opens nothing, so the 'WEB' row is where that button takes its address.
    env->exec(QStringLiteral("delete from pinfo where pcode in ('WEBINI', 'WEB')"));
    FrmMain& w = openWindow();
    EXPECT_TRUE(w.TxtBackPath->text().isEmpty());
    EXPECT_EQ(w.BtnUpdate_Click(), FrmMain::RunResult::ListFailed);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("无法下载更新列表")));
    // The recorder collects the addresses and programs the clicks would have handed to the
    // desktop. An empty urls list means nothing was opened.
    RecordingLauncher launched;
    w.CmdVisitWeb->click();
    EXPECT_TRUE(launched.urls.empty());
}

TEST_F(UpdateWindow, ExitAsksAndNoKeepsTheWindow)
{
    FrmMain& w = openWindow();
    // The window is shown first because a window never shown is not visible anyway, which would
    // let the No check pass without meaning anything.
    w.show();
    // answer sets the reply the next box gets. No must keep the window, and Yes must hide it. The
    // count of 1 shows the first click asked exactly once.
    boxes.answer(mb::No);
    w.CmdExit->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("确定退出系统在线升级吗？"));
    // style is compared as a whole, so both the buttons and the icon flags must match.
    EXPECT_EQ(boxes.boxes[0].style, mb::YesNo | mb::Question);
    EXPECT_TRUE(w.isVisible());
    boxes.answer(mb::Yes);
    w.CmdExit->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(UpdateWindow, WebAndMailButtons)
{
    RecordingLauncher launched;
    FrmMain& w = openWindow();
    w.CmdVisitWeb->click();
    w.CmdContact->click();
    ASSERT_EQ(launched.urls.size(), 2u);
    EXPECT_EQ(launched.urls[0], QUrl(QStringLiteral("https://pellory.example/")));
    EXPECT_EQ(launched.urls[1].scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(launched.programs.empty());

    // A web address that is no web page is not handed to the desktop.
    env->exec(QStringLiteral("update pinfo set pname='file:///etc/passwd' where pcode='WEB'"));
    // The URLs are cleared and a fresh window is opened so the changed 'WEB' row is read again.
    // The second click must then launch nothing.
    launched.urls.clear();
    FrmMain& again = openWindow();
    again.CmdVisitWeb->click();
    EXPECT_TRUE(launched.urls.empty());
}

TEST_F(UpdateWindow, MarkedComponentIsCopiedAndNothingIsStarted)
{
    RecordingLauncher launched;
    // Installed 1.0 below offered 1.1 lets the run go ahead. The item is marked Register=Y, yet
    // the checks show only a copy into the application folder, with no program and no address
    // launched.
    env->exec(QStringLiteral("update Para set VersionNo='1.0'"));
    serveFile(QStringLiteral("comp.so"), "component");
    serveList("[SystemVersion]\nCurrent=1.1\n[ListCount]\nTotal=1\n[No1]\nSourcePath="
              + fileUrl(QStringLiteral("comp.so")).toUtf8()
              + "\nFileName=comp.so\nDestPath=comp.so\nDestType=APP_PATH\nRegister=Y\n");
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Done);
    EXPECT_EQ(readFile(appDir + QStringLiteral("/comp.so")), QByteArray("component"));
    EXPECT_TRUE(launched.programs.empty());
    EXPECT_TRUE(launched.urls.empty());
}

// UpdateStart uses a plain test base, not UpdateRunTest, so each test builds its own TestEnv and
// calls ModUpdate::Main itself. boxes records every message box for the whole test.
class UpdateStart : public ::testing::Test {
protected:
    CursorNotingMessages boxes;
};

TEST_F(UpdateStart, NoSystemFolderIsAnInstallError)
{
    TestEnv env(false);
    // A Windows folder that cannot be made: its parent is a file.
    writeFile(env.root() + QStringLiteral("/file"), "x");
    setenv("PELLORY_HOME", (env.root() + QStringLiteral("/file/pellory")).toUtf8().constData(), 1);
    // Main must stop with 1 after a single critical box and leave DbConnection closed.
    EXPECT_EQ(ModUpdate::Main(), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("系统安装错误，请重新安装！"));
    EXPECT_EQ(boxes.boxes[0].style, mb::Critical);
    EXPECT_FALSE(DbConnection.IsOpen());
}

TEST_F(UpdateStart, DatabaseThatCannotBeOpenedIsTold)
{
    TestEnv env(false);
    EXPECT_EQ(ModUpdate::Main(), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The text is streamed into the failure so an unexpected message can be read. The box must
    // also name the database file.
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("无法打开数据库"))) << boxes.boxes[0].text.toStdString();
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("Money.DLL")));
    EXPECT_EQ(boxes.boxes[0].style, mb::Critical);

    // A file that is not the database (or has another key).
    writeFile(env.dbPath(), QByteArray(4096, 'z'));
    // Boxes are cleared so the count of one refers only to the second Main call.
    boxes.boxes.clear();
    EXPECT_EQ(ModUpdate::Main(), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("无法打开数据库")));
    EXPECT_FALSE(DbConnection.IsOpen());
}

TEST_F(UpdateStart, OpensTheWindowOnItsOwnConnectionAndClosesItAfter)
{
    TestEnv env;
    DbConnection.Close();
    bool sawWindow = false;
    // Every 20 ms, from inside Main's event loop, the timer looks for a modal FrmMain. When it
    // finds one, the connection must be open. It answers Yes to the exit question ahead of
    // clicking XpClose, so the window ends and Main can return 0 with the connection closed.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* w = qobject_cast<FrmMain*>(QApplication::activeModalWidget())) {
            sawWindow = true;
            EXPECT_TRUE(DbConnection.IsOpen());
            boxes.answer(mb::Yes);
            w->XpClose->click();
        }
    });
    poll.start();
    // After 10 s any modal widget still up is hidden, so a window the poll never closed ends the
    // test in failures instead of hanging it.
    QTimer::singleShot(10000, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->hide();
    });
    EXPECT_EQ(ModUpdate::Main(), 0);
    EXPECT_TRUE(sawWindow);
    EXPECT_FALSE(DbConnection.IsOpen());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("确定退出系统在线升级吗？"));
}

} // namespace
