/*
 * Runs the program's main window. It is one lazily created frame with a dark-blue client area for
 * child windows and a fitted background picture, a menu bar whose items run openers, and a
 * six-panel status bar. The panels hold the greeting, a scrolling welcome, the clock, the date and
 * two blinking reminder icons. Other code attaches behaviour through WireMenu and WireReminder,
 * which may run before the window exists; their static tables are replayed when the menus are
 * built or read when reminders refresh. An item is enabled only while it is wanted on and has an
 * opener. An application-wide key filter lets the active child's Alt+letter buttons win over the
 * menu bar, and closing asks once before quitting through the event loop.
 */
#include "core/MDIMain.h"

#include "core/ClsFileDlg.h"
#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/FrmHelp.h"
#include "core/FrmLoginFrame.h"
#include "core/Globals.h"
#include "core/ModMain.h"
#include "core/SqlPieces.h"
#include "core/frmAbout.h"
#include "platform/DbCause.h"
#include "platform/DbError.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/WindowFinder.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QUrl>

namespace pellory {

namespace {

// The QPointer turns null once the window is deleted, so instance() builds a fresh one and
// loaded() reports none.
QPointer<MDIMain>& theWindow()
{
    static QPointer<MDIMain> window;
    return window;
}

// Openers registered by name before or after the window loads.
QHash<QString, MDIMain::Opener>& registeredOpeners()
{
    // A function-local static, so WireMenu can register before any window exists; buildMenus later
    // replays these onto the actions it finds by object name.
    static QHash<QString, MDIMain::Opener> openers;
    return openers;
}

// Reminder counts by panel, registered before or after the window loads.
QHash<int, MDIMain::ReminderCount>& registeredReminders()
{
    // Read by remind() each time it runs; a panel with no count registered is treated as having
    // zero rows and stays hidden.
    static QHash<int, MDIMain::ReminderCount> counts;
    return counts;
}

const QColor kClientColour(0, 0, 128);

// Status bar panel widths in twips, panels 1 to 6.
constexpr int kPanelTwips[6] = {1600, 8000, 1000, 1000, 500, 500};
// Spaces the welcome enters through from the right.
constexpr int kMarqueeLead = 170;

// The client area: dark blue, with the background picture fitted into the
// middle (never cut, never stretched out of shape).
class MdiClient : public QMdiArea {
public:
    explicit MdiClient(QWidget* parent) : QMdiArea(parent) { setBackground(kClientColour); }

    // path is only kept for BackgroundPicture(); picture is what paintEvent draws, and a null
    // picture leaves the plain colour.
    QString path;
    QImage picture;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base paint fills the dark blue first, so the bands left where the aspect ratios
        // differ stay that colour.
        QMdiArea::paintEvent(event);
        if (picture.isNull())
            return;
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Example: a 1600x1200 picture in an 800x500 viewport scales to 666x500 and is centred,
        // leaving about 67 pixels of blue on each side.
        const QSize fitted = picture.size().scaled(viewport()->size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), fitted);
        target.moveCenter(viewport()->rect().center());
        painter.drawImage(target, picture);
    }
};

// The action gets the plain name and the menu gets a Menu suffix, so findChild<QAction*> by item
// name finds the action.
QAction* topMenu(QMenuBar* bar, const char* name, const QString& caption)
{
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name) + QStringLiteral("Menu"));
    QAction* action = menu->menuAction();
    action->setObjectName(QLatin1String(name));
    return action;
}

QAction* item(QAction* top, const char* name, const QString& caption)
{
    QAction* action = top->menu()->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

// Separators are named too, but the wiring loop in buildMenus skips them.
QAction* separator(QAction* top, const char* name)
{
    QAction* action = top->menu()->addSeparator();
    action->setObjectName(QLatin1String(name));
    return action;
}

// The result fits within 32x32. A missing file yields a solid square of the fallback colour, and
// each pair of fallbacks differs in shade so the blink still shows.
QPixmap reminderIcon(const QString& file, const QColor& fallback)
{
    QPixmap icon(AppImage(file));
    if (icon.isNull()) {
        // Without the shipped pictures the reminder still blinks.
        icon = QPixmap(32, 32);
        icon.fill(fallback);
    }
    return icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Builds the window on first use and again after unload; the constructor itself runs Form_Load and
// starts the marquee.
MDIMain& MDIMain::instance()
{
    QPointer<MDIMain>& window = theWindow();
    if (!window)
        window = new MDIMain;
    return *window;
}

// Unlike instance(), never builds one: returns null before the first instance() or after unload.
MDIMain* MDIMain::loaded()
{
    return theWindow().data();
}

// Deleting a null pointer does nothing, so unload with no window is harmless; the QPointer clears
// itself when the window goes.
void MDIMain::unload()
{
    delete theWindow().data();
}

// The name is kept for any window built later, and a loaded window is wired at once. An empty
// opener removes both, which leaves the item disabled; a name with no matching action is ignored
// by Wire.
void MDIMain::WireMenu(const QString& itemName, Opener opener)
{
    if (opener)
        registeredOpeners().insert(itemName, opener);
    else
        registeredOpeners().remove(itemName);
    if (MDIMain* main = loaded())
        main->Wire(main->findChild<QAction*>(itemName), std::move(opener));
}

// Unlike WireMenu nothing is applied now; the count is only read the next time PicActive or
// ImgActive runs.
void MDIMain::WireReminder(int panel, ReminderCount count)
{
    if (count)
        registeredReminders().insert(panel, std::move(count));
    else
        registeredReminders().remove(panel);
}

// Watches every key of the program for the main window's children.
class MDIMain::ChildMnemonics : public QObject {
public:
    explicit ChildMnemonics(MDIMain& main) : QObject(&main), main_(main) {}

protected:
    // Accepting ShortcutOverride tells Qt a widget wants the key, so the menu bar's Alt shortcut
    // does not fire. Returning false lets the key go on as a KeyPress, which this filter then
    // consumes by clicking the button.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        // A child's 刷新(&R) must not open the menu 账务查询(&R): claim the key
        // before the menu bar's shortcut sees it, then press the button.
        auto* key = static_cast<QKeyEvent*>(event);
        QAbstractButton* button = main_.ChildMnemonic(watched, *key);
        if (!button)
            return false;
        key->accept();
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        button->click();
        return true;
    }

private:
    MDIMain& main_;
};

MDIMain::MDIMain()
{
    setObjectName(QStringLiteral("MDIMain"));
    // No maximize box: the frame keeps the size the user gives it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // mdiArea is always a MdiClient; SetBackgroundPicture and BackgroundPicture cast back to it.
    mdiArea = new MdiClient(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(mdiArea);

    EndProgram = [] {
        // After the closing handler has returned: quitting closes every other
        // window of the program and leaves the event loop.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };

    buildMenus();
    // The status bar must exist before showClock and Form_Load, which write into its panels.
    buildStatusBar();
    // The active child's own Alt+letter keys come before the menu bar's.
    QCoreApplication::instance()->installEventFilter(new ChildMnemonics(*this));

    // Order matters: setPanelIcon indexes with icon - 1. Icons 1 and 2 are the plan pair for panel
    // 5, and 3 and 4 the memo pair for panel 6.
    ImageList = {reminderIcon(QStringLiteral("plan1.png"), QColor(245, 180, 0)),
                 reminderIcon(QStringLiteral("plan2.png"), QColor(255, 242, 194)),
                 reminderIcon(QStringLiteral("memo1.png"), QColor(46, 139, 87)),
                 reminderIcon(QStringLiteral("memo2.png"), QColor(201, 240, 216))};

    // Timer1 scrolls the welcome every 200 ms. Timer2 and Timer3 blink the two reminder icons and
    // only run while remind() finds rows.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, &MDIMain::Timer1_Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(300);
    connect(Timer2, &QTimer::timeout, this, &MDIMain::Timer2_Timer);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(400);
    connect(Timer3, &QTimer::timeout, this, &MDIMain::Timer3_Timer);
    auto* clock = new QTimer(this);
    clock->setObjectName(QStringLiteral("clock"));
    clock->setInterval(1000);
    connect(clock, &QTimer::timeout, this, &MDIMain::showClock);
    clock->start();
    // Called once now so the time and date show before the first tick a second later.
    showClock();

    // A size that fits the screen, in its middle.
    QSize size(1024, 720);
    // Example: a 1366x728 free area gives 1298x692 at 95%, so the 1024x720 default is bounded to
    // 1024x692.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        size = size.boundedTo(free.size() * 0.95);
        resize(size);
        move(free.center() - rect().center());
    } else {
        resize(size);
    }

    Form_Load();
    // Started only after Form_Load has put the welcome into panel 2, which each tick then
    // shortens.
    Timer1->start();
}

void MDIMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    mnuBase = topMenu(bar, "mnuBase", QStringLiteral("基本资料(&B)"));
    menuAccount = item(mnuBase, "menuAccount", QStringLiteral("账户信息"));
    menuBank = item(mnuBase, "menuBank", QStringLiteral("开户银行"));
    menuAccountType = item(mnuBase, "menuAccountType", QStringLiteral("账户类型"));
    menuType = item(mnuBase, "menuType", QStringLiteral("币种信息"));
    menuEntry = item(mnuBase, "menuEntry", QStringLiteral("收入项目"));
    menuPayOUT = item(mnuBase, "menuPayOUT", QStringLiteral("支出项目"));

    mnuDate = topMenu(bar, "mnuDate", QStringLiteral("日常操作(&D)"));
    mnuEntry = item(mnuDate, "mnuEntry", QStringLiteral("账户收入"));
    mnuPayOUT = item(mnuDate, "mnuPayOUT", QStringLiteral("账户支出"));
    menuDebt = item(mnuDate, "menuDebt", QStringLiteral("债务管理"));
    menuDbt = item(mnuDate, "menuDbt", QStringLiteral("债权管理"));

    mnuWizard = topMenu(bar, "mnuWizard", QStringLiteral("向导操作(&W)"));
    mnuWentry = item(mnuWizard, "mnuWentry", QStringLiteral("新增一条账户收入记录"));
    menuWout = item(mnuWizard, "menuWout", QStringLiteral("新增一条账户支出记录"));
    menuWDebt = item(mnuWizard, "menuWDebt", QStringLiteral("新增一条债务记录"));
    menuWDbt = item(mnuWizard, "menuWDbt", QStringLiteral("新增一条债权记录"));
    menuAddUser = item(mnuWizard, "menuAddUser", QStringLiteral("增加一个用户"));

    mnuReport = topMenu(bar, "mnuReport", QStringLiteral("账务查询(&R)"));
    menuEnOUT = item(mnuReport, "menuEnOUT", QStringLiteral("账户统计信息"));
    menuSUM = item(mnuReport, "menuSUM", QStringLiteral("账户收支明细"));
    mnuAnalysis = item(mnuReport, "mnuAnalysis", QStringLiteral("账户收支分析"));
    mnuFund = item(mnuReport, "mnuFund", QStringLiteral("个人资产计算"));

    mnuPersonNote = topMenu(bar, "mnuPersonNote", QStringLiteral("个人记事(&N)"));
    menuPlan = item(mnuPersonNote, "menuPlan", QStringLiteral("收支计划"));
    menuMemo = item(mnuPersonNote, "menuMemo", QStringLiteral("个人备忘录"));
    menuNote = item(mnuPersonNote, "menuNote", QStringLiteral("个人记事本"));

    mnuSystem = topMenu(bar, "mnuSystem", QStringLiteral("系统设置(&S)"));
    menuSysLogin = item(mnuSystem, "menuSysLogin", QStringLiteral("系统登录"));
    menuChgPWD = item(mnuSystem, "menuChgPWD", QStringLiteral("更改密码"));
    menuGroup = item(mnuSystem, "menuGroup", QStringLiteral("用户组别"));
    menuRight = item(mnuSystem, "menuRight", QStringLiteral("用户权限"));
    mnu1 = separator(mnuSystem, "mnu1");
    mnuBackup = item(mnuSystem, "mnuBackup", QStringLiteral("数据备份"));
    mnuBackGround = item(mnuSystem, "mnuBackGround", QStringLiteral("背景设置"));
    mnu2 = separator(mnuSystem, "mnu2");
    menuExit = item(mnuSystem, "menuExit", QStringLiteral("退出"));
    // Ctrl+Q goes through close(), so it asks the same confirmation as the window's close box.
    menuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    mnuAbout = topMenu(bar, "mnuAbout", QStringLiteral("关于(&H)"));
    menuHelp = item(mnuAbout, "menuHelp", QStringLiteral("帮助"));
    menuHelp->setShortcut(QKeySequence(Qt::Key_F1));
    mnuForgetPass = item(mnuAbout, "mnuForgetPass", QStringLiteral("忘记登录密码了？"));
    mnuRights = item(mnuAbout, "mnuRights", QStringLiteral("版权信息"));
    menuReg = item(mnuAbout, "menuReg", QStringLiteral("访问网站"));
    menuUpdate = item(mnuAbout, "menuUpdate", QStringLiteral("系统在线升级"));

    // Every item runs its opener; an item without one is unavailable.
    for (QAction* top : bar->actions()) {
        // Only items one level below the bar get connections; top menus have no opener, and
        // IsWired keeps them enabled.
        for (QAction* a : top->menu()->actions()) {
            if (a->isSeparator())
                continue;
            // Every item goes through open(), which looks its opener up each time, so a later Wire
            // takes effect without reconnecting.
            connect(a, &QAction::triggered, this, [this, a] { open(a); });
            // With no opener yet, this leaves the item disabled until one is wired.
            applyEnabled(a);
        }
    }
    // Nobody is signed in yet: the login menus, and the administrators'
    // wizard within them, are off until a sign-in.
    for (QAction* a : LoginMenus())
        SetMenuEnabled(a, false);
    // Set on its own, apart from mnuWizard, so its state can differ from its top menu's.
    SetMenuEnabled(menuAddUser, false);

    // These built-in openers are wired before the registered ones, so a registered opener for the
    // same item name replaces them.
    Wire(menuSysLogin, [](MDIMain& m) { m.menuSysLogin_Click(); });
    Wire(menuExit, [](MDIMain& m) { m.close(); });
    Wire(mnuBackGround, [](MDIMain& m) { m.mnuBackGround_Click(); });
    Wire(menuHelp, [](MDIMain& m) {
        // A new help window is made only when BringBack does not succeed with the one stored under
        // this key. Delete-on-close lets that stored pointer go null once the window is closed.
        m.ShowSingle(QStringLiteral("FrmHelp"), [&m] {
            auto* help = new FrmHelp(&m);
            help->setAttribute(Qt::WA_DeleteOnClose);
            return help;
        }, Placement::Window);
    });
    Wire(mnuForgetPass, [](MDIMain&) { ModMain::ShowForgetPassInfo(); });
    Wire(mnuRights, [](MDIMain& m) {
        m.ShowSingle(QStringLiteral("frmAbout"), [&m] { return new frmAbout(&m); }, Placement::Window);
    });
    Wire(menuReg, [](MDIMain& m) { m.menuReg_Click(); });
    Wire(menuUpdate, [](MDIMain& m) { m.menuUpdate_Click(); });
    // A registered name with no matching action yields null, which Wire ignores.
    for (auto it = registeredOpeners().cbegin(); it != registeredOpeners().cend(); ++it)
        Wire(findChild<QAction*>(it.key()), it.value());
}

void MDIMain::buildStatusBar()
{
    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    auto* strip = new QWidget(StatusBar);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Panels are kept in order and reached 1-based through Panel(): 1 greeting, 2 marquee, 3 time,
    // 4 date, 5 and 6 reminder icons.
    for (int i = 0; i < 6; ++i) {
        auto* panel = new QLabel(strip);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const int width = twips::toPixels(kPanelTwips[i]);
        if (i == 1) {
            // The marquee is cut at the panel's right edge, so it runs in.
            panel->setFixedWidth(width);
        } else if (i >= 4) {
            panel->setFixedWidth(width);
            panel->setAlignment(Qt::AlignCenter);
            // Only panels 5 and 6 get this filter, so the clicks eventFilter handles come only
            // from the reminder icons.
            panel->installEventFilter(this);
        } else {
            panel->setMinimumWidth(width);
        }
        layout->addWidget(panel);
        panels_.append(panel);
    }
    // The stretch keeps the panels at their own widths on the left instead of spreading them
    // across the bar.
    layout->addStretch();
    StatusBar->addWidget(strip, 1);
    Panel(3)->setToolTip(QStringLiteral("当前时间"));
    Panel(4)->setToolTip(QStringLiteral("当前日期"));
}

void MDIMain::Form_Load()
{
    const QString caption = appTitle() + QStringLiteral("【Version ") + ModMain::VersionText() + QStringLiteral("】");
    setWindowTitle(caption);
    // The full caption is stored under the program name, section AppTitle, key MDIMain.
    settings::SaveSetting(QLatin1String(ModMain::kProgramName), QStringLiteral("AppTitle"), QStringLiteral("MDIMain"),
                          caption);
    // isFindable later reports whether this beacon is serving.
    beacon_ = new windows::WindowBeacon(this, QLatin1String(ModMain::kMainWindowClass));

    // Example: the 170 leading spaces start the text past the right edge of the fixed-width panel.
    // At one character per 200 ms tick, the greeting reaches the left edge after 34 seconds.
    marquee_ = QString(kMarqueeLead, u' ') + QStringLiteral("欢迎使用Pellory，")
        + QStringLiteral("如有问题或建议，请发电子邮件至") + FrmHelp::SupportMail() + u' ';
    Panel(2)->setText(marquee_);
    // The picture the program ships, until a user's own replaces it.
    SetBackgroundPicture(AppImage(QStringLiteral("back.jpg")));
    // The greeting names the user only when ClsMain already holds a login id.
    Panel(1)->setText(MainCls().PubLoginID().isEmpty() ? QStringLiteral("您尚未登录")
                                                       : QStringLiteral("欢迎您，") + MainCls().PubLoginName());
}

// These are switched together at sign-in. mnuBase, mnuDate, mnuReport, mnuPersonNote and mnuWizard
// are top menus, so turning them off also blocks every item under them through reachable().
QList<QAction*> MDIMain::LoginMenus() const
{
    return {mnuBase, mnuDate, mnuReport, menuChgPWD, menuGroup, menuRight, mnuPersonNote, mnuBackup, mnuBackGround,
            mnuWizard};
}

bool MDIMain::isFindable() const
{
    return beacon_ && beacon_->isServing();
}

// A null item, as from a name findChild did not find, is ignored. Rewiring replaces the opener,
// and the enabled state is recomputed either way.
void MDIMain::Wire(QAction* item, Opener opener)
{
    if (!item)
        return;
    if (opener)
        openers_.insert(item, std::move(opener));
    else
        openers_.remove(item);
    applyEnabled(item);
}

bool MDIMain::IsWired(const QAction* item) const
{
    // A top menu opens its items; it is never the thing that is missing.
    return item && (item->menu() || openers_.contains(item));
}

// The wish is kept apart from the action's own flag, so an item wished on stays disabled until it
// has an opener and is enabled by a later Wire.
void MDIMain::SetMenuEnabled(QAction* item, bool on)
{
    if (!item)
        return;
    wantedOn_.insert(item, on);
    applyEnabled(item);
}

void MDIMain::applyEnabled(QAction* item)
{
    // Items never passed to SetMenuEnabled count as wanted on.
    item->setEnabled(wantedOn_.value(item, true) && IsWired(item));
}

namespace {

// An item can be used only while it and every menu above it are switched on:
// the reminder panels open items whose top menu is off before sign-in.
bool reachable(const QAction* item)
{
    // Recurses upward through the QMenu holding the action. A top menu's action is held by the
    // menu bar, which is no QMenu, so the walk ends there with true.
    if (!item->isEnabled())
        return false;
    for (QObject* holder : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder))
            return reachable(menu->menuAction());
    return true;
}

} // namespace

// Example: a click on panel 5 before sign-in calls open(menuPlan); menuPlan itself may be enabled,
// but mnuPersonNote is off, so nothing opens.
void MDIMain::open(QAction* item)
{
    // Take a copy: an opener may rewire items while it runs.
    const Opener opener = openers_.value(item);
    if (opener && reachable(item))
        opener(*this);
}

// The slot is a QPointer, so a window deleted after closing leaves it null; make() is called only
// when BringBack does not succeed.
QWidget* MDIMain::ShowSingle(const QString& key, const std::function<QWidget*()>& make, Placement placement)
{
    QPointer<QWidget>& slot = singles_[key];
    if (BringBack(slot))
        return slot;
    return slot = ShowNew(make(), placement);
}

// Child wraps the widget in a sub-window of the MDI area, deleted when closed; any other placement
// just shows the widget as created.
QWidget* MDIMain::ShowNew(QWidget* window, Placement placement)
{
    if (placement == Placement::Child) {
        QMdiSubWindow* sub = mdiArea->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    return window;
}

// The dialog must come from new and cannot be used after this returns; only the exec result
// survives.
int MDIMain::ShowModal(QDialog* dialog)
{
    const int result = dialog->exec();
    delete dialog;
    return result;
}

// Closes children in the MDI area's list order and stops at the first that refuses, leaving the
// rest open. That window's title goes to refused when a place for it is given.
bool MDIMain::CloseDataWindows(QString* refused)
{
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        if (!sub->close()) {
            if (refused)
                *refused = sub->windowTitle();
            return false;
        }
    }
    return true;
}

QLabel* MDIMain::Panel(int index) const
{
    // QList::value gives null for indexes outside 1 to 6 instead of failing.
    return panels_.value(index - 1);
}

int MDIMain::PanelIcon(int panel) const
{
    // Other panels give 0, which matches no icon number.
    return panel == 5 || panel == 6 ? panelIcon_[panel - 5] : 0;
}

// Expects panel 5 or 6, with icon counted from 1 into ImageList; an icon out of range gives an
// empty pixmap. The picture fits the label height less 4, but never below 16 pixels.
void MDIMain::setPanelIcon(int panel, int icon)
{
    panelIcon_[panel - 5] = icon;
    const int height = qMax(16, Panel(panel)->height() - 4);
    Panel(panel)->setPixmap(ImageList.value(icon - 1).scaled(height, height, Qt::KeepAspectRatio,
                                                               Qt::SmoothTransformation));
}

// Only DbError is caught. It is reported, and the panel and its blink timer are left as they were.
// Example: PicActive with 3 plan rows shows panel 5 at icon 1 and starts Timer2; with 0 rows the
// panel hides and the blink stops.
void MDIMain::remind(int panel, QTimer* blink, int firstIcon, const QString& tip)
{
    int rows = 0;
    try {
        if (const ReminderCount count = registeredReminders().value(panel))
            rows = count();
    } catch (const DbError& e) {
        MsgBox(dbFailureText(e), mb::Exclamation);
        return;
    }
    QLabel* label = Panel(panel);
    if (rows < 1) {
        label->setToolTip(QString());
        label->hide();
        blink->stop();
        return;
    }
    label->setToolTip(tip);
    label->show();
    setPanelIcon(panel, firstIcon);
    blink->start();
}

void MDIMain::PicActive()
{
    remind(5, Timer2, 1, QStringLiteral("您的个人计划提醒您有记录请您留意!"));
}

void MDIMain::ImgActive()
{
    remind(6, Timer3, 3, QStringLiteral("您的备忘录提醒您有记录请您留意!"));
}

void MDIMain::blink(int panel, int firstIcon)
{
    // Example: for panel 6 with firstIcon 3, icon 3 becomes 4 and anything else becomes 3, so the
    // panel alternates between the two memo pictures.
    setPanelIcon(panel, PanelIcon(panel) == firstIcon ? firstIcon + 1 : firstIcon);
}

void MDIMain::Timer1_Timer()
{
    QLabel* label = Panel(2);
    // Example: when the text has shrunk to a single trailing space, it is refilled first and then
    // loses its first character, so the cycle repeats without end.
    if (Trim(label->text()).isEmpty())
        label->setText(marquee_);
    label->setText(label->text().mid(1));
}

void MDIMain::Timer2_Timer()
{
    blink(5, 1);
}

void MDIMain::Timer3_Timer()
{
    blink(6, 3);
}

void MDIMain::showClock()
{
    // Shows the time in 24-hour form; the date's format is DateText's.
    Panel(3)->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
    Panel(4)->setText(DateText(QDate::currentDate()));
}

void MDIMain::StatusBar_PanelClick(int panel)
{
    // The reminders open the lists they remind of, as their menu items do.
    if (panel == 5)
        open(menuPlan);
    else if (panel == 6)
        open(menuMemo);
}

QAbstractButton* MDIMain::ChildMnemonic(QObject* receiver, const QKeyEvent& key) const
{
    // Only Alt with a letter or digit, typed inside the active child window.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return nullptr;
    // The keypad flag was masked off above, so Alt with a numeric-keypad digit counts the same as
    // a top-row digit.
    const int code = key.key();
    if (!((code >= Qt::Key_A && code <= Qt::Key_Z) || (code >= Qt::Key_0 && code <= Qt::Key_9)))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(receiver);
    QMdiSubWindow* child = mdiArea->activeSubWindow();
    // The key must arrive at a widget inside the active child; keys typed elsewhere are left to
    // the menu bar.
    if (!widget || !child || !child->widget() || !child->isAncestorOf(widget))
        return nullptr;
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, Qt::Key(code)));
    // The first visible, enabled button in findChildren order whose &-letter matches is taken.
    for (QAbstractButton* button : child->widget()->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled() && QKeySequence::mnemonic(button->text()) == wanted)
            return button;
    return nullptr;
}

bool MDIMain::eventFilter(QObject* watched, QEvent* event)
{

    // Only left-button releases on panels 5 and 6 open anything, and the event is not consumed
    // here.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Panel(5))
            StatusBar_PanelClick(5);
        else if (watched == Panel(6))
            StatusBar_PanelClick(6);
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MDIMain::SetBackgroundPicture(const QString& path)
{
    QImageReader reader(path);
    const QImage picture = reader.read();
    // An unreadable file leaves the current picture and path untouched and returns false, so the
    // caller decides what to report.
    if (picture.isNull())
        return false;
    auto* client = static_cast<MdiClient*>(mdiArea);
    client->path = path;
    client->picture = picture;
    client->viewport()->update();
    return true;
}

QString MDIMain::BackgroundPicture() const
{
    return static_cast<const MdiClient*>(mdiArea)->path;
}

void MDIMain::menuSysLogin_Click()
{
    FrmLoginFrame login(*this);
    login.exec();
}

void MDIMain::mnuBackGround_Click()
{
    const QChar nul(0);
    // Built as description and pattern pairs separated by NUL characters and ended by two NULs.
    const QString filter = QStringLiteral("背景图片") + nul + QStringLiteral("*.jpg;*.jpg") + nul
        + QStringLiteral("All Files") + nul + QStringLiteral("*.*") + nul + nul;
    QString fileName;
    ClsFileDlg dialog;
    const QString chosen = dialog.FileDlgOpen(this, fileName, filter, QStringLiteral("查找背景图片"));
    if (chosen.isEmpty())
        return;
    if (!SetBackgroundPicture(chosen)) {
        MsgBox(QStringLiteral("无法读取这个图片文件：") + chosen, mb::Exclamation);
        return;
    }
    // Saved under the Background key in a section named by the login id. A cancelled choice or an
    // unreadable file saves nothing.
    settings::SaveSetting(QLatin1String(ModMain::kProgramName), QStringLiteral("Background"), MainCls().PubLoginID(),
                          chosen);
}

void MDIMain::menuReg_Click()
{
    // The address is trimmed, a blank one does nothing, and fromUserInput accepts an address
    // without a scheme.
    if (Trim(WebSite).isEmpty())
        return;
    launcher().openUrl(QUrl::fromUserInput(Trim(WebSite)));
}

void MDIMain::menuUpdate_Click()
{
    if (MsgBox(QStringLiteral("如果您需要使用系统在线升级功能，则需要暂本系统的使用，以使升级能顺利进行？"),
               mb::YesNo | mb::Question)
        != mb::Yes)
        return;
    const QString program = ModMain::FileIn(paths::appDir(), QStringLiteral("Brisolt"));
    // If the updater is missing, not executable or fails to start, the program stays open.
    if (!QFileInfo(program).isExecutable() || !launcher().startProgram(program)) {
        MsgBox(QStringLiteral("找不到升级程序：") + program, mb::Exclamation);
        return;
    }
    // Set before EndProgram so the close events the queued quit sends pass closeEvent without
    // asking.
    ending_ = true;
    EndProgram();
}

void MDIMain::closeEvent(QCloseEvent* event)
{
    // Asks only once; after a yes or a started update, ending_ stays set, so later close events go
    // straight through.
    if (!ending_) {
        if (MsgBox(QStringLiteral("确定要退出") + appTitle() + QStringLiteral("吗？"), mb::YesNo | mb::Question)
            != mb::Yes) {
            event->ignore();
            return;
        }
        ending_ = true;
        EndProgram();
    }
    event->accept();
}

} // namespace pellory
