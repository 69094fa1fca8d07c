// Makes the delivered database "Money.DLL" in the system folder.
// Usage: pellory-makedb [path]   (default: <system folder>/Money.DLL)
#include "core/Schema.h"
#include "platform/DbError.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString path;
    const QStringList args = app.arguments();
    // A path on the command line is used as it stands; without one, the file goes into the system
    // folder under the schema's file name. An empty system folder path ends the run with code 2,
    // the same code as a failed creation.
    if (args.size() > 1) {
        path = args.at(1);
    } else {
        const QString dir = pellory::paths::systemDir();
        if (dir.isEmpty()) {
            std::fprintf(stderr, "pellory-makedb: the system folder cannot be created\n");
            return 2;
        }
        path = dir + u'/' + QLatin1String(pellory::schema::kDbFileName);
    }
    // The parent folder is made first so that createDatabase has somewhere to write. A file
    // already at the path is never overwritten; that case alone exits with 1.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "pellory-makedb: %s exists already; it is left as it is\n", qPrintable(path));
        return 1;
    }
    try {
        pellory::schema::createDatabase(path);
    } catch (const pellory::DbError& e) {
        std::fprintf(stderr, "pellory-makedb: %s (%d)\n", qPrintable(e.description()), e.number());
        return 2;
    }
    // On success, only the path goes to standard output.
    std::printf("%s\n", qPrintable(path));
    return 0;
}
