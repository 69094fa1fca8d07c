#include "platform/WindowFinder.h"

#include "platform/Paths.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFile>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pellory::windows {

namespace {

enum Request : quint8 { Find = 'F', Show = 'S' };
constexpr auto kStreamVersion = QDataStream::Qt_6_0;
// How long a beacon waits to tell whether another live server holds its name.
constexpr int kProbeMs = 200;

QString safePart(const QString& s)
{
    QString out;
    for (const QChar c : s)
        out += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' || c == u'_' ? c : QChar(u'_');
    return out;
}

QString scopedName(const QString& what)
{
    QString name = QStringLiteral("pellory-%1-%2").arg(getuid()).arg(safePart(what));
    const QString scope = qEnvironmentVariable("PELLORY_INSTANCE_SCOPE");
    if (!scope.isEmpty())
        name += u'-' + safePart(scope);
    return name;
}

bool ask(Request request, const QString& windowClass, const QString& caption, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName(windowClass));
    if (!socket.waitForConnected(timeoutMs))
        return false; // nobody serves that class: no such window
    QDataStream out(&socket);
    out.setVersion(kStreamVersion);
    out << static_cast<quint8>(request) << caption;
    socket.flush();
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    char answer = 0;
    socket.getChar(&answer);
    socket.disconnectFromServer();
    return answer == '1';
}

} // namespace

QString serverName(const QString& windowClass)
{
    return scopedName(windowClass);
}

WindowBeacon::WindowBeacon(QWidget* window, const QString& windowClass)
    : QObject(window), window_(window)
{
    const QString name = serverName(windowClass);
    {
        // A name that still answers belongs to another live window: leave it.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(kProbeMs)) {
            probe.abort();
            return;
        }
    }
    // What is left under the name is a dead program's socket file.
    QLocalServer::removeServer(name);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        delete server_;
        server_ = nullptr;
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &WindowBeacon::onNewConnection);
}

WindowBeacon::~WindowBeacon()
{
    if (server_)
        server_->close();
}

bool WindowBeacon::isServing() const
{
    return server_ && server_->isListening();
}

void WindowBeacon::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.setVersion(kStreamVersion);
            in.startTransaction();
            quint8 request = 0;
            QString caption;
            in >> request >> caption;
            if (!in.commitTransaction())
                return; // the rest of the request is still on its way
            const bool found = window_ && window_->windowTitle() == caption;
            if (found && request == Show)
                restoreAndRaise(window_);
            socket->putChar(found ? '1' : '0');
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

bool FindWindow(const QString& windowClass, const QString& caption, int timeoutMs)
{
    return ask(Find, windowClass, caption, timeoutMs);
}

bool BringWindowToFront(const QString& windowClass, const QString& caption, int timeoutMs)
{
    return ask(Show, windowClass, caption, timeoutMs);
}

void restoreAndRaise(QWidget* window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {

// The locks lie beside the database, where every copy of every program
// looks whatever its temporary folder; without a system folder there is no
// database to guard, and the temporary folder serves.
QString lockFolder()
{
    const QString system = paths::systemDirPath();
    if (!system.isEmpty() && QFileInfo(system).isDir())
        return system;
    return QDir::tempPath();
}

} // namespace

InstanceLock::InstanceLock(const QString& program)
    : fileName_(lockFolder() + QStringLiteral("/.") + scopedName(program) + QStringLiteral(".lock"))
{
}

InstanceLock::~InstanceLock()
{
    unlock();
}

bool InstanceLock::tryLock()
{
    if (isLocked())
        return true;
    // The kernel drops the lock with the process that holds it, so a copy
    // that died never keeps the next one out, however long it ran.
    failure_.clear();
    const QByteArray path = QFile::encodeName(fileName_);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        failure_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            failure_ = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::unlock()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

bool InstanceLock::isLocked() const
{
    return fd_ >= 0;
}

} // namespace pellory::windows
