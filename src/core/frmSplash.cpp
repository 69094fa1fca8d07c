/*
 * Shows a frameless splash window centred on the primary screen, listing product name, version and
 * the logged-on user. Three triggers lead to ShowMainWindow: a repeating one-second timer, any key
 * press, and a left click released inside the frame. ShowMainWindow acts only on the first of
 * them. It stops the timer, disables MDIMain's login menus, shows the main window and closes the
 * splash, which deletes itself.
 */
#include "core/frmSplash.h"

#include "core/MDIMain.h"
#include "core/ModMain.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <pwd.h>
#include <unistd.h>

namespace pellory {

namespace {

// Creates a label with the given text and object name, parented to parent.
QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// Takes the account name from the password entry of the real user id, falls back to the USER
// variable, then cuts the name at its first NUL and keeps at most 255 characters. With no password
// entry and USER unset, the result is "".
QString frmSplash::LogonUserName()
{
    QString name;
    if (const passwd* pw = getpwuid(getuid()))
        name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    const qsizetype nul = name.indexOf(QChar(0));
    if (nul >= 0)
        name.truncate(nul);
    return name.left(255);
}

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    // StrongFocus lets the splash take keyboard focus, so a key press reaches keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(appTitle());

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    // Clicks land on the frame, which covers the window, so the frame's events are filtered here
    // and not the window's.
    Frame1->installEventFilter(this);

    imgLogo = label(Frame1, "imgLogo", QString());
    imgLogo->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    lblProductName = label(Frame1, "lblProductName", QStringLiteral("Pellory"));
    QFont title = lblProductName->font();
    title.setPointSize(title.pointSize() * 2);
    title.setBold(true);
    lblProductName->setFont(title);
    lblVersion = label(Frame1, "lblVersion", QStringLiteral("Version ") + ModMain::VersionText());
    lblLicenseTo = label(Frame1, "lblLicenseTo", QStringLiteral("本产品授权给：") + LogonUserName());
    lblCopyright = label(Frame1, "lblCopyright", QStringLiteral("个人理财管理系统"));

    auto* inner = new QVBoxLayout(Frame1);
    inner->addWidget(imgLogo, 0, Qt::AlignHCenter);
    inner->addWidget(lblProductName, 0, Qt::AlignHCenter);
    inner->addWidget(lblVersion, 0, Qt::AlignHCenter);
    inner->addStretch();
    inner->addWidget(lblLicenseTo);
    inner->addWidget(lblCopyright);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(Frame1);
    resize(420, 280);
    // After resize(420, 280), rect().center() is (209, 139). On a 1920×1080 screen at the origin,
    // whose centre is (959, 539), the window moves to (750, 400).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer repeats every second; ShowMainWindow stops it on its first call.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer1->start();
}

void frmSplash::Timer1_Timer()
{
    ShowMainWindow();
}

void frmSplash::keyPressEvent(QKeyEvent* event)
{
    // Accepting the key keeps it from going on to a parent widget.
    event->accept();
    ShowMainWindow();
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Frame1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
        && Frame1->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        ShowMainWindow();
        // Returning true consumes the release, so the frame does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmSplash::ShowMainWindow()
{
    // The timer, a key and a click may all come before the window is gone.
    if (handedOver_)
        return;
    // The flag is set before any other step, so a trigger that arrives during the handover returns
    // at once.
    handedOver_ = true;
    Timer1->stop();
    MDIMain& main = MDIMain::instance();
    // Every login menu is disabled before the main window becomes visible, so none of them can be
    // used before a login.
    for (QAction* menu : main.LoginMenus())
        menu->setEnabled(false);
    main.show();
    // Closing deletes the splash, and with it Timer1, its child.
    close();
}

} // namespace pellory
