#pragma once
// Finding a running program's top-level window by its window class and its
// caption, and bringing it to the front, across processes of the same user.
//
// A window that wants to be found serves a local socket named after its class
// (WindowBeacon); a finder connects to that name, sends the caption it looks
// for and is told whether the window's current caption is that text. Names are
// per user; PELLORY_INSTANCE_SCOPE, when set, narrows them further (tests give
// each test process a scope of its own).
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

namespace pellory::windows {

// The local socket name behind which windows of this class are served.
QString serverName(const QString& windowClass);

// Makes one top-level window findable by its class and current caption.
class WindowBeacon : public QObject {
    Q_OBJECT
public:
    // Serves at once; the beacon is a child of the window and ends with it.
    WindowBeacon(QWidget* window, const QString& windowClass);
    ~WindowBeacon() override;
    // False when another live window of this class already serves the name.
    bool isServing() const;

private:
    void onNewConnection();

    QPointer<QWidget> window_;
    QLocalServer* server_ = nullptr;
};

// True when a window of that class with exactly that caption runs for this
// user. Waits at most timeoutMs for the window's answer. Must not be called
// from the thread that runs the window being looked for.
bool FindWindow(const QString& windowClass, const QString& caption, int timeoutMs = 3000);
// Finds the window as FindWindow does, then restores it from the minimized
// state and brings it to the front. Returns whether it was found.
bool BringWindowToFront(const QString& windowClass, const QString& caption, int timeoutMs = 3000);

// Shows, restores and raises a window of this process.
void restoreAndRaise(QWidget* window);

// The lock that one running copy of a program holds for this user, so that a
// second copy can tell it is not the first. The lock file lies beside the
// database, in the system folder, where every copy of every program looks
// whatever its temporary folder (the temporary folder only when there is no
// system folder). The lock ends with the process that holds it, so a copy
// that died never keeps the next one out.
class InstanceLock {
public:
    explicit InstanceLock(const QString& program);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this object now holds the lock. False when another process
    // holds it, or when the lock file could not be used at all; failure()
    // tells the two apart.
    bool tryLock();
    void unlock();
    bool isLocked() const;
    QString fileName() const { return fileName_; }
    // Why the last tryLock could not use the lock file (the system's words);
    // "" when it succeeded or another process holds the lock.
    QString failure() const { return failure_; }

private:
    QString fileName_;
    QString failure_;
    int fd_ = -1;
};

} // namespace pellory::windows
