#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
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

} // namespace

QString windowsDir()
{
    const QString home = qEnvironmentVariable("PELLORY_HOME");
    if (qEnvironmentVariableIsSet("PELLORY_HOME"))
        return ensured(home);
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return ensured(base + QStringLiteral("/pellory"));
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
