#include "platform/WindowLifetime.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace pellory {

namespace {

// How often a held deletion looks again whether the program is back in its
// windows' loop.
constexpr int kRetryMs = 50;

class WindowLifetimeGate;
WindowLifetimeGate* g_gate = nullptr;
// How many handlers are letting events run at this moment.
int g_handlersPumping = 0;

// The windows whose deletion the gate looks after: the user's windows, MDI
// sub-windows and the windows inside them (not a menu, a tool tip, a splash
// or a part of another widget).
bool isUserWindow(const QObject* object)
{
    if (!object->isWidgetType())
        return false;
    const auto* w = static_cast<const QWidget*>(object);
    if (qobject_cast<const QMdiSubWindow*>(w) || qobject_cast<const QMdiSubWindow*>(w->parentWidget()))
        return true;
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

class WindowLifetimeGate : public QObject {
public:
    WindowLifetimeGate(QObject* owner, int mainLoopLevel) : QObject(owner), mainLoopLevel_(mainLoopLevel)
    {
        retry_.setSingleShot(true);
        connect(&retry_, &QTimer::timeout, this, &WindowLifetimeGate::release);
        g_gate = this;
    }
    ~WindowLifetimeGate() override
    {
        if (g_gate == this)
            g_gate = nullptr;
    }

    void releaseNow()
    {
        retry_.stop();
        for (const QPointer<QObject>& w : std::exchange(held_, {}))
            if (w)
                w->deleteLater();
    }

    int held() const
    {
        int n = 0;
        for (const QPointer<QObject>& w : held_)
            n += w ? 1 : 0;
        return n;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::DeferredDelete || !isUserWindow(watched))
            return false;
        // Inside a modal window or box, or while a handler lets events run,
        // a handler of this window may still be waiting below.
        if (!handlerMayRun())
            return false;
        held_.append(watched);
        if (!retry_.isActive())
            retry_.start(0);
        return true;
    }

private:
    bool handlerMayRun() const
    {
        return QThread::currentThread()->loopLevel() > mainLoopLevel_ || g_handlersPumping > 0;
    }

    void release()
    {
        if (handlerMayRun()) {
            retry_.start(kRetryMs);
            return;
        }
        // Asked again from this timer's event: the deletion comes once the
        // loop is idle, and is checked here again when it comes.
        for (const QPointer<QObject>& w : std::exchange(held_, {}))
            if (w)
                w->deleteLater();
    }

    int mainLoopLevel_;
    QTimer retry_;
    QList<QPointer<QObject>> held_;
};

} // namespace

void InstallWindowLifetimeGate(QObject* owner, int mainLoopLevel)
{
    qApp->installEventFilter(new WindowLifetimeGate(owner, mainLoopLevel));
}

void LetEventsRunInHandler(QEventLoop::ProcessEventsFlags flags)
{
    struct Pumping {
        Pumping() { ++g_handlersPumping; }
        ~Pumping() { --g_handlersPumping; }
    } pumping;
    QCoreApplication::processEvents(flags);
}

void ReleaseHeldWindows()
{
    if (g_gate)
        g_gate->releaseNow();
}

int HeldWindowCount()
{
    return g_gate ? g_gate->held() : 0;
}

} // namespace pellory
