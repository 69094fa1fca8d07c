#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pellory::paths {

namespace {

QString ensured(const QString& dir)
{
    if (dir.isEmpty())
        return QString();
    if (!QDir().mkpath(dir))
        return QString();
    return QDir::cleanPath(QDir(dir).absolutePath());
}

QString windowsPath()
{
    // A variable set to nothing counts as unset, as the XDG convention has
    // it: a shell line "PELLORY_HOME= Ledvorn" must not leave the programs
    // without a folder.
    const QString home = qEnvironmentVariable("PELLORY_HOME");
    if (!home.isEmpty())
        return home;
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/pellory");
}

// Whether mkpath could make dir: the nearest part of it that exists is a
// folder.
bool couldBeFolder(const QString& dir)
{
    QFileInfo at(dir);
    while (!at.exists()) {
        const QString parent = at.absolutePath();
        if (parent == at.absoluteFilePath())
            return false;
        at = QFileInfo(parent);
    }
    return at.isDir();
}

} // namespace

QString windowsDir()
{
    return ensured(windowsPath());
}

QString systemDirPath()
{
    const QString win = windowsPath();
    if (win.isEmpty())
        return QString();
    const QString dir = QDir::cleanPath(QDir(win + QStringLiteral("/system")).absolutePath());
    return couldBeFolder(dir) ? dir : QString();
}

QString systemDir()
{
    const QString win = windowsDir();
    if (win.isEmpty())
        return QString();
    return ensured(win + QStringLiteral("/system"));
}

QString appDir()
{
    const QString over = qEnvironmentVariable("PELLORY_APPDIR");
    if (!over.isEmpty())
        return QDir::cleanPath(over);
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString tempDir()
{
    return QDir::tempPath();
}

} // namespace pellory::paths
