#pragma once
// The main window: an MDI frame whose menus reach every function, whose
// status bar shows who is signed in, a scrolling welcome, the time, the date
// and two blinking reminders (open plans, open memos), and whose client area
// shows a background picture chosen per user. Found by its window class and
// its caption (saved under "AppTitle"/"MDIMain") by a second copy of the
// program and by the backup tool. Closing it, after a question, ends the
// program.
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QAction;
class QDialog;
class QKeyEvent;
class QLabel;
class QMdiArea;
class QStatusBar;
class QTimer;

namespace pellory {

namespace windows {
class WindowBeacon;
}

class MDIMain : public QMainWindow {
    Q_OBJECT
public:
    // What a menu item does when chosen.
    using Opener = std::function<void(MDIMain&)>;

    // The program's one main window, loaded on first use.
    static MDIMain& instance();
    // The main window if it is loaded, else nullptr.
    static MDIMain* loaded();
    // Unloads the main window (the program ends).
    static void unload();

    // Gives the menu item of that name something to open, now if the window
    // is loaded and whenever it loads later. Items that open nothing yet stay
    // visibly unavailable. A null opener takes the item's opener away again.
    static void WireMenu(const QString& itemName, Opener opener);
    // The same for one loaded window.
    void Wire(QAction* item, Opener opener);
    bool IsWired(const QAction* item) const;
    // Switches an item on or off for the signed-in state; an item that opens
    // nothing yet stays off whatever is asked.
    void SetMenuEnabled(QAction* item, bool on);

    // How windows are opened from the menus.
    enum class Placement { Child, Window };
    // The single shared instance kept under key: shown again when it is open,
    // otherwise made by make (which must give a widget that deletes itself on
    // close) and shown. Returns it.
    QWidget* ShowSingle(const QString& key, const std::function<QWidget*()>& make,
                        Placement placement = Placement::Child);
    // A fresh window (deleting itself on close), shown; the menu keeps no
    // reference to it.
    QWidget* ShowNew(QWidget* window, Placement placement = Placement::Child);
    // Shows dialog modally over the main window and releases it afterwards.
    int ShowModal(QDialog* dialog);
    // Closes every data window in the client area. False when one of them
    // refused to close; its caption then goes to refused.
    bool CloseDataWindows(QString* refused = nullptr);

    // The menus a signed-out user cannot use, in the order start-up
    // switches them off.
    QList<QAction*> LoginMenus() const;
    // Whether other programs can find this window by class and caption.
    bool isFindable() const;

    // How many rows a reminder panel reminds of; the personal notes give it.
    using ReminderCount = std::function<int()>;
    // Gives reminder panel 5 (plans) or 6 (memos) its count, for this and
    // every later main window. A panel without one reminds of nothing.
    static void WireReminder(int panel, ReminderCount count);

    // Reminder checks: open alarmed plans (panel 5), open alarmed memos
    // (panel 6), of every user. A failing count is reported; the panel stays.
    void PicActive();
    void ImgActive();

    // Status bar panel 1 to 6.
    QLabel* Panel(int index) const;
    // The reminder icon (1 to 4) that panel 5 or 6 shows; 0 for none.
    int PanelIcon(int panel) const;
    // What a click on a status bar panel does (5: plans, 6: memos).
    void StatusBar_PanelClick(int panel);
    // The text the marquee scrolls.
    QString MarqueeText() const { return marquee_; }

    // Makes the picture in the file the client area's background; false
    // (and nothing changes) when the file cannot be read as a picture.
    bool SetBackgroundPicture(const QString& path);
    QString BackgroundPicture() const;

    // Timer ticks: the marquee and the two blinking reminders.
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

    // Menu commands of the main window itself.
    void menuSysLogin_Click();
    void mnuBackGround_Click();
    void menuReg_Click();
    void menuUpdate_Click();

    // How the program ends after the exit question or the online update
    // (tests record it instead).
    std::function<void()> EndProgram;

    QMdiArea* mdiArea = nullptr;
    QStatusBar* StatusBar = nullptr;
    // The four reminder icons: plan (1, 2) and memo (3, 4).
    QList<QPixmap> ImageList;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;

    QAction* mnuBase = nullptr;
    QAction* menuAccount = nullptr;
    QAction* menuBank = nullptr;
    QAction* menuAccountType = nullptr;
    QAction* menuType = nullptr;
    QAction* menuEntry = nullptr;
    QAction* menuPayOUT = nullptr;
    QAction* mnuDate = nullptr;
    QAction* mnuEntry = nullptr;
    QAction* mnuPayOUT = nullptr;
    QAction* menuDebt = nullptr;
    QAction* menuDbt = nullptr;
    QAction* mnuWizard = nullptr;
    QAction* mnuWentry = nullptr;
    QAction* menuWout = nullptr;
    QAction* menuWDebt = nullptr;
    QAction* menuWDbt = nullptr;
    QAction* menuAddUser = nullptr;
    QAction* mnuReport = nullptr;
    QAction* menuEnOUT = nullptr;
    QAction* menuSUM = nullptr;
    QAction* mnuAnalysis = nullptr;
    QAction* mnuFund = nullptr;
    QAction* mnuPersonNote = nullptr;
    QAction* menuPlan = nullptr;
    QAction* menuMemo = nullptr;
    QAction* menuNote = nullptr;
    QAction* mnuSystem = nullptr;
    QAction* menuSysLogin = nullptr;
    QAction* menuChgPWD = nullptr;
    QAction* menuGroup = nullptr;
    QAction* menuRight = nullptr;
    QAction* mnu1 = nullptr;
    QAction* mnuBackup = nullptr;
    QAction* mnuBackGround = nullptr;
    QAction* mnu2 = nullptr;
    QAction* menuExit = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* menuHelp = nullptr;
    QAction* mnuForgetPass = nullptr;
    QAction* mnuRights = nullptr;
    QAction* menuReg = nullptr;
    QAction* menuUpdate = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The button of the active child window whose mnemonic is this key, if
    // the key was typed inside that window.
    QAbstractButton* ChildMnemonic(QObject* receiver, const QKeyEvent& key) const;
    class ChildMnemonics;

private:
    MDIMain();
    void buildMenus();
    void buildStatusBar();
    void Form_Load();
    void open(QAction* item);
    void applyEnabled(QAction* item);
    // One reminder check: panel 5 or 6 from its wired count.
    void remind(int panel, QTimer* blink, int firstIcon, const QString& tip);
    void setPanelIcon(int panel, int icon);
    void blink(int panel, int firstIcon);
    void showClock();

    windows::WindowBeacon* beacon_ = nullptr;
    QList<QLabel*> panels_;
    int panelIcon_[2] = {0, 0};
    QString marquee_;
    QHash<const QAction*, Opener> openers_;
    QHash<const QAction*, bool> wantedOn_;
    QHash<QString, QPointer<QWidget>> singles_;
    bool ending_ = false;
};

} // namespace pellory
