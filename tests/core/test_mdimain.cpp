// The main window: its menus and their states, the status bar with the
// marquee and the reminders, the background picture, the web page, the
// online update and the exit question.
#include "core/test_mdimain_fixture.h"

#include "platform/SettingsStore.h"
#include "support/ScriptedFileDialogs.h"

#include <QCloseEvent>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace pellory;
using namespace pellory::test;

namespace {

// Whether a person can choose the item: it and its top menu are enabled.
bool usable(const QAction* item)
{
    // The item's parent is a QMenu only when the item sits inside a menu; that menu's menuAction()
    // is the entry on the bar. An item also counts as reachable when it has no menu parent or is
    // itself the bar entry. Otherwise the bar entry must be enabled too. For example, menuGroup is
    // usable only while both menuGroup and the mnuSystem entry are on.
    const auto* menu = qobject_cast<const QMenu*>(item->parent());
    const bool topOn = !menu || !menu->menuAction() || menu->menuAction() == item || menu->menuAction()->isEnabled();
    return item->isEnabled() && topOn;
}

// Builds "objectName=caption" strings, with separators written as "name=-". One list compare then
// checks the names, the captions, the order and where the separators sit.
QStringList namesOf(const QList<QAction*>& actions)
{
    QStringList names;
    for (const QAction* a : actions)
        names << a->objectName() + u'=' + (a->isSeparator() ? QStringLiteral("-") : a->text());
    return names;
}

TEST_F(MainWindowTest, MenuBarHoldsEveryItemInOrderWithItsCaption)
{
    // One row per top menu, in menu-bar order. Captions keep their "&" mnemonic marker because
    // text() returns it.
    const struct {
        QString top;
        QStringList items;
    } table[] = {
        {QStringLiteral("mnuBase=基本资料(&B)"),
         {QStringLiteral("menuAccount=账户信息"), QStringLiteral("menuBank=开户银行"), QStringLiteral("menuAccountType=账户类型"),
          QStringLiteral("menuType=币种信息"), QStringLiteral("menuEntry=收入项目"), QStringLiteral("menuPayOUT=支出项目")}},
        {QStringLiteral("mnuDate=日常操作(&D)"),
         {QStringLiteral("mnuEntry=账户收入"), QStringLiteral("mnuPayOUT=账户支出"), QStringLiteral("menuDebt=债务管理"),
          QStringLiteral("menuDbt=债权管理")}},
        {QStringLiteral("mnuWizard=向导操作(&W)"),
         {QStringLiteral("mnuWentry=新增一条账户收入记录"), QStringLiteral("menuWout=新增一条账户支出记录"),
          QStringLiteral("menuWDebt=新增一条债务记录"), QStringLiteral("menuWDbt=新增一条债权记录"),
          QStringLiteral("menuAddUser=增加一个用户")}},
        {QStringLiteral("mnuReport=账务查询(&R)"),
         {QStringLiteral("menuEnOUT=账户统计信息"), QStringLiteral("menuSUM=账户收支明细"), QStringLiteral("mnuAnalysis=账户收支分析"),
          QStringLiteral("mnuFund=个人资产计算")}},
        {QStringLiteral("mnuPersonNote=个人记事(&N)"),
         {QStringLiteral("menuPlan=收支计划"), QStringLiteral("menuMemo=个人备忘录"), QStringLiteral("menuNote=个人记事本")}},
        {QStringLiteral("mnuSystem=系统设置(&S)"),
         {QStringLiteral("menuSysLogin=系统登录"), QStringLiteral("menuChgPWD=更改密码"), QStringLiteral("menuGroup=用户组别"),
          QStringLiteral("menuRight=用户权限"), QStringLiteral("mnu1=-"), QStringLiteral("mnuBackup=数据备份"),
          QStringLiteral("mnuBackGround=背景设置"), QStringLiteral("mnu2=-"), QStringLiteral("menuExit=退出")}},
        {QStringLiteral("mnuAbout=关于(&H)"),
         {QStringLiteral("menuHelp=帮助"), QStringLiteral("mnuForgetPass=忘记登录密码了？"), QStringLiteral("mnuRights=版权信息"),
          QStringLiteral("menuReg=访问网站"), QStringLiteral("menuUpdate=系统在线升级")}},
    };
    const QList<QAction*> tops = main->menuBar()->actions();
    // Stops here when the counts differ, so the loop never reads past the end of the table.
    ASSERT_EQ(tops.size(), static_cast<qsizetype>(std::size(table)));
    for (qsizetype i = 0; i < tops.size(); ++i) {
        // The top entry goes through namesOf as a one-item list so it is formatted like the items
        // under it.
        EXPECT_EQ(namesOf({tops[i]}).first(), table[i].top);
        // The streamed top name tells which menu failed when its item list differs.
        EXPECT_EQ(namesOf(tops[i]->menu()->actions()), table[i].items) << table[i].top.toStdString();
    }
    EXPECT_EQ(main->menuExit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(main->menuHelp->shortcut(), QKeySequence(Qt::Key_F1));
}

// Which items can be used: before any sign-in, after an administrator's and
// an ordinary user's, and when an ordinary user follows an administrator.
TEST_F(MainWindowTest, EnabledStatesFollowTheSignIn)
{
    // BOB is the user the later checks expect to get no administrator items; ADMIN with "586" is
    // the delivered administrator.
    addUser(QStringLiteral("BOB"), QStringLiteral("pw"), QStringLiteral("0002"));
    // Wiring comes before any sign-in because an item with no opener stays off whatever the
    // sign-in, as the next test shows.
    wireEverything();

    const QStringList alwaysOn = {QStringLiteral("mnuSystem"), QStringLiteral("menuSysLogin"), QStringLiteral("menuExit"),
                                  QStringLiteral("mnuAbout"), QStringLiteral("menuHelp"), QStringLiteral("mnuForgetPass"),
                                  QStringLiteral("mnuRights"), QStringLiteral("menuReg"), QStringLiteral("menuUpdate")};
    const QStringList signedIn = {QStringLiteral("mnuBase"), QStringLiteral("mnuDate"), QStringLiteral("mnuReport"),
                                  QStringLiteral("menuChgPWD"), QStringLiteral("mnuWizard"), QStringLiteral("mnuPersonNote"),
                                  QStringLiteral("mnuBackup"), QStringLiteral("mnuBackGround")};
    const QStringList adminOnly = {QStringLiteral("menuGroup"), QStringLiteral("menuRight"), QStringLiteral("menuAddUser")};
    // `when` labels each failure with the stage being checked; `in` and `admin` give the expected
    // state of the two gated groups.
    auto expectStates = [&](const char* when, bool in, bool admin) {
        for (const QString& n : alwaysOn)
            EXPECT_TRUE(usable(main->findChild<QAction*>(n))) << when << " " << n.toStdString();
        for (const QString& n : signedIn)
            EXPECT_EQ(usable(main->findChild<QAction*>(n)), in) << when << " " << n.toStdString();
        for (const QString& n : adminOnly)
            EXPECT_EQ(usable(main->findChild<QAction*>(n)), admin) << when << " " << n.toStdString();
    };

    expectStates("fresh start", false, false);
    // Panel(1) reports that nobody has signed in yet.
    EXPECT_EQ(main->Panel(1)->text(), QStringLiteral("您尚未登录"));
    EXPECT_EQ(main->menuSysLogin->text(), QStringLiteral("系统登录"));

    signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
    expectStates("administrator", true, true);
    // After a sign-in, the sign-in item reads as signing in again.
    EXPECT_EQ(main->menuSysLogin->text(), QStringLiteral("重新登录"));

    // Signing in as an ordinary user over an administrator must take the administrator items away
    // again, not keep the earlier rights.
    signIn(QStringLiteral("BOB"), QStringLiteral("pw"));
    expectStates("administrator then ordinary user", true, false);

    // A fresh window needs the global sign-in cleared and its own new actions wired before BOB's
    // sign-in is checked alone.
    MDIMain::unload();
    signOut();
    main = &MDIMain::instance();
    wireEverything();
    signIn(QStringLiteral("BOB"), QStringLiteral("pw"));
    expectStates("ordinary user", true, false);
    // No message box may appear in any of these sign-ins; on failure the last box's text is
    // printed.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.lastText().toStdString();
}

TEST_F(MainWindowTest, ItemsWithoutAWindowStayUnavailableUntilWired)
{
    signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
    // Even an administrator cannot use an item that has no opener.
    EXPECT_FALSE(main->menuAccount->isEnabled());
    EXPECT_FALSE(main->menuGroup->isEnabled());
    // The wizard lives in the user administration, which this program does not load.
    EXPECT_FALSE(main->menuAddUser->isEnabled());

    // Wired by name after loading: on at once, since the user may use it.
    int accounts = 0;
    // The static WireMenu finds the item by object name on the window that is already loaded.
    MDIMain::WireMenu(QStringLiteral("menuAccount"), [&](MDIMain&) { ++accounts; });
    EXPECT_TRUE(main->menuAccount->isEnabled());
    main->menuAccount->trigger();
    EXPECT_EQ(accounts, 1);
    // Wired by name before loading: the next main window has it too, off
    // until someone signs in.
    MDIMain::unload();
    signOut();
    main = &MDIMain::instance();
    // A registration by name outlives unload(), so the next instance comes up with the item
    // already wired.
    EXPECT_TRUE(main->IsWired(main->menuAccount));
    // Wired but not usable, since signOut() left nobody signed in.
    EXPECT_FALSE(usable(main->menuAccount));
    // Passing nullptr removes the registration by name.
    MDIMain::WireMenu(QStringLiteral("menuAccount"), nullptr);
    EXPECT_FALSE(main->IsWired(main->menuAccount));
}

// One shared window comes back on the second click; a new-instance item
// opens another window each time.
TEST_F(MainWindowTest, SingleAndNewInstanceItems)
{
    signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
    int made = 0;
    main->Wire(main->menuAccount, [&](MDIMain& m) {
        // ShowSingle is keyed by "FrmAccount". The factory, which counts its calls in `made`, runs
        // only while no window under that key is open.
        m.ShowSingle(QStringLiteral("FrmAccount"), [&] {
            ++made;
            return new QWidget;
        });
    });
    main->Wire(main->mnuEntry, [](MDIMain& m) { m.ShowNew(new QWidget); });

    main->menuAccount->trigger();
    main->menuAccount->trigger();
    // The second click brings back the existing window instead of calling the factory.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 1);
    main->mnuEntry->trigger();
    main->mnuEntry->trigger();
    // ShowNew adds a sub-window on every call: 1 shared plus 2 new gives 3.
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 3);

    // A closed shared window is made again by the next click.
    main->mdiArea->subWindowList().first()->close();
    // The closed window's deletion is deferred; flushing it lets the next click find the key free
    // and call the factory again.
    flushDeletes();
    main->menuAccount->trigger();
    EXPECT_EQ(made, 2);
}

TEST_F(MainWindowTest, AChildsAltKeysComeBeforeTheMenuBars)
{
    signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
    auto* child = new QWidget;
    auto* refresh = new QPushButton(QStringLiteral("刷新(&R)"), child);
    auto* box = new QLineEdit(child);
    auto* layout = new QVBoxLayout(child);
    layout->addWidget(box);
    layout->addWidget(refresh);
    int refreshed = 0;
    QObject::connect(refresh, &QPushButton::clicked, [&] { ++refreshed; });
    main->ShowNew(child);
    // The child must be the active sub-window for its Alt keys to be looked at first.
    main->mdiArea->setActiveSubWindow(main->mdiArea->subWindowList().first());

    // Alt+R inside the child: the key is claimed before any shortcut (the
    // menu 账务查询(&R)) and presses the child's button.
    auto altKey = [&](QWidget* to, QEvent::Type type, Qt::Key key) {
        // ignore() before sending, so isAccepted() afterwards tells whether some handler claimed
        // the key.
        QKeyEvent event(type, key, Qt::AltModifier);
        event.ignore();
        QApplication::sendEvent(to, &event);
        return event.isAccepted();
    };
    // An accepted ShortcutOverride means the key goes on as a KeyPress to the widget and does not
    // fire the menu bar's Alt+R.
    EXPECT_TRUE(altKey(box, QEvent::ShortcutOverride, Qt::Key_R));
    // The KeyPress that follows is what clicks the child's button.
    altKey(box, QEvent::KeyPress, Qt::Key_R);
    EXPECT_EQ(refreshed, 1);
    // A letter the child does not use stays the menu bar's.
    EXPECT_FALSE(altKey(box, QEvent::ShortcutOverride, Qt::Key_S));
    // So does every key typed outside the active child.
    EXPECT_FALSE(altKey(main->menuBar(), QEvent::ShortcutOverride, Qt::Key_R));
    // A hidden or disabled button has no say.
    refresh->setEnabled(false);
    // Once disabled, the button no longer claims Alt+R, and the count stays at 1.
    EXPECT_FALSE(altKey(box, QEvent::ShortcutOverride, Qt::Key_R));
    EXPECT_EQ(refreshed, 1);
}

TEST_F(MainWindowTest, ClicksOnTheReminderPanelsOpenPlansAndMemos)
{
    wireEverything();
    signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
    // Every panel from 1 to 6 gets a full left click: a press, then a release at the same point.
    for (int panel = 1; panel <= 6; ++panel) {
        QLabel* label = main->Panel(panel);
        const QPointF at(2, 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(label, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(label, &release);
    }
    // wireEverything records every triggered item, so exactly these two entries, in this order,
    // show that the other panels open nothing.
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("menuPlan"), QStringLiteral("menuMemo")}));
}

TEST_F(MainWindowTest, MarqueeRunsInFromTheRightAndStartsAgain)
{
    const QString marquee = main->MarqueeText();
    // The text starts with 170 blanks so it scrolls in from the right edge.
    EXPECT_TRUE(marquee.startsWith(QString(170, u' ') + QStringLiteral("欢迎使用Pellory，")));
    EXPECT_TRUE(marquee.endsWith(u' '));
    // Exactly one trailing blank separates the end of the text from its next run.
    EXPECT_FALSE(marquee.endsWith(QStringLiteral("  ")));
    EXPECT_EQ(main->Panel(2)->text(), marquee);
    EXPECT_EQ(main->Timer1->interval(), 200);
    EXPECT_TRUE(main->Timer1->isActive());

    // Each tick drops the first character, moving the text one step left.
    main->Timer1_Timer();
    EXPECT_EQ(main->Panel(2)->text(), marquee.mid(1));
    // Once only blanks remain, the whole text comes back (less one character).
    main->Panel(2)->setText(QStringLiteral("   "));
    main->Timer1_Timer();
    EXPECT_EQ(main->Panel(2)->text(), marquee.mid(1));
}

// A separate fixture name groups the exit tests; it adds nothing to MainWindowTest.
class ExitTest : public MainWindowTest {};

TEST_F(ExitTest, NoKeepsTheProgramRunningFromTheMenuAndTheCloseButton)
{
    // The same exit question must guard both the Exit menu item and the window's close button.
    const struct {
        const char* how;
        std::function<void()> close;
    } ways[] = {
        {"menu", [&] { main->menuExit->trigger(); }},
        {"close button", [&] { main->close(); }},
    };
    for (const auto& way : ways) {
        // Cleared per way so each attempt is counted on its own.
        boxes.boxes.clear();
        boxes.answer(mb::No);
        way.close();
        ASSERT_EQ(boxes.boxes.size(), 1u) << way.how;
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("确定要退出Pellory吗？"));
        EXPECT_EQ(boxes.boxes[0].style, mb::YesNo | mb::Question);
        EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Pellory"));
        // Answering No keeps the window shown and never calls EndProgram.
        EXPECT_TRUE(main->isVisible()) << way.how;
        EXPECT_EQ(ended, 0) << way.how;
    }
    // Yes lets the close go ahead: EndProgram runs once and the window hides.
    boxes.answer(mb::Yes);
    main->close();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(main->isVisible());
}

TEST_F(ExitTest, OnlineUpdateStartsTheUpdaterAndEndsWithoutTheExitQuestion)
{
    const QString question = QStringLiteral("如果您需要使用系统在线升级功能，则需要暂本系统的使用，以使升级能顺利进行？");
    // No: nothing happens.
    boxes.answer(mb::No);
    // With No as the answer, nothing is launched.
    main->menuUpdate->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, question);
    EXPECT_EQ(boxes.boxes[0].style, mb::YesNo | mb::Question);
    EXPECT_TRUE(launched.programs.empty());

    // Yes without the update program: reported, the program goes on.
    main->menuUpdate->trigger();
    // The repeated question and a report naming the missing updater make three boxes in all, and
    // the program does not end.
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_TRUE(boxes.boxes[2].text.contains(QStringLiteral("Brisolt")));
    EXPECT_TRUE(launched.programs.empty());
    EXPECT_EQ(ended, 0);

    const QString updater = appDir + QStringLiteral("/Brisolt");
    // A small shell script with owner execute permission stands where the updater is looked for;
    // RecordingLauncher only records the start.
    QFile program(updater);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(program.permissions() | QFile::ExeOwner);
    main->menuUpdate->trigger();
    EXPECT_EQ(launched.programs, std::vector<QString>{updater});
    // Starting the updater ends the program through EndProgram without asking the exit question.
    EXPECT_EQ(ended, 1);
    // Closing now asks nothing more.
    main->close();
    // The third trigger added only its own question, and the close after it asked nothing.
    EXPECT_EQ(boxes.boxes.size(), 4u);
    EXPECT_FALSE(main->isVisible());
}

TEST_F(MainWindowTest, WebPageCommandOpensTheAddressReadAtStart)
{
    // WebSite holds the address the command opens.
    WebSite = QStringLiteral("https://pellory.example/");
    main->menuReg->trigger();
    ASSERT_EQ(launched.urls.size(), 1u);
    EXPECT_EQ(launched.urls[0], QUrl(QStringLiteral("https://pellory.example/")));
    WebSite.clear();
    // With an empty address the command launches nothing, so the count stays at 1.
    main->menuReg->trigger();
    EXPECT_EQ(launched.urls.size(), 1u);
}

TEST_F(MainWindowTest, BackgroundCommandShowsAndRemembersTheChosenPicture)
{
    signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
    const QString before = main->BackgroundPicture();
    const QString good = env->root() + QStringLiteral("/sea.jpg");
    // A real 40×30 picture file that loads.
    QImage(40, 30, QImage::Format_RGB32).save(good);
    // A file with a picture's extension but text inside, which must be refused.
    const QString bad = env->root() + QStringLiteral("/notes.jpg");
    QFile text(bad);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // Reads the background remembered for ADMIN under the program's settings.
    auto saved = [] {
        return settings::GetSetting(QLatin1String(ModMain::kProgramName), QStringLiteral("Background"),
                                    QStringLiteral("ADMIN"));
    };

    ScriptedFileDialogs dialogs;
    dialogs.cancel();
    // A cancelled dialog leaves both the shown picture and the stored setting untouched.
    main->mnuBackGround->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("查找背景图片"));
    // The dialog's owner is the main window.
    EXPECT_EQ(dialogs.shown[0].owner, main);
    EXPECT_EQ(main->BackgroundPicture(), before);
    EXPECT_EQ(saved(), QString());

    dialogs.choose(bad);
    main->mnuBackGround->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // A file that is not a picture is reported in a box that names its path; nothing changes.
    EXPECT_TRUE(boxes.boxes[0].text.contains(bad));
    EXPECT_EQ(main->BackgroundPicture(), before);
    EXPECT_EQ(saved(), QString());

    dialogs.choose(good);
    main->mnuBackGround->trigger();
    // A good picture is shown and stored at once, with no further box.
    EXPECT_EQ(main->BackgroundPicture(), good);
    EXPECT_EQ(saved(), good);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(MainWindowTest, TheShippedPictureIsTheBackgroundFromTheStart)
{
    EXPECT_EQ(main->BackgroundPicture(), QString()) << "nothing shipped in this folder";
    const QString shipped = appDir + QStringLiteral("/IMG/back.jpg");
    // SetUp already made the IMG folder, so the save can succeed.
    ASSERT_TRUE(QImage(16, 9, QImage::Format_RGB32).save(shipped));
    // The shipped picture is read when the window is built, so a new instance is needed to see it.
    MDIMain::unload();
    main = &MDIMain::instance();
    EXPECT_EQ(main->BackgroundPicture(), shipped);
    // The client area's background colour must also be (0, 0, 128).
    EXPECT_EQ(main->mdiArea->background().color(), QColor(0, 0, 128));
}

TEST_F(MainWindowTest, StatusBarShowsTimeDateAndNoRemindersAtStart)
{
    EXPECT_EQ(main->Panel(3)->toolTip(), QStringLiteral("当前时间"));
    EXPECT_EQ(main->Panel(4)->toolTip(), QStringLiteral("当前日期"));
    EXPECT_FALSE(main->Panel(3)->text().isEmpty());
    // The date panel uses the yyyy-MM-dd form.
    EXPECT_EQ(main->Panel(4)->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    for (int panel : {5, 6}) {
        // Panels 5 and 6 carry neither an icon nor a tooltip while nothing is due.
        EXPECT_TRUE(main->Panel(panel)->pixmap().isNull());
        EXPECT_TRUE(main->Panel(panel)->toolTip().isEmpty());
    }
    // Four icons are held ready, each 32×32.
    EXPECT_EQ(main->ImageList.size(), 4);
    for (const QPixmap& icon : main->ImageList)
        EXPECT_EQ(icon.size(), QSize(32, 32));
    // The main window offers no maximize button.
    EXPECT_FALSE(main->windowFlags() & Qt::WindowMaximizeButtonHint);
}

} // namespace
