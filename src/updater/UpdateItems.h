#pragma once
// What an update list asks for: the offered version, the files to fetch and
// where each goes, and the statements to run. Every destination is checked
// here, before anything is fetched: a list comes from a web server, and no
// value of it may write outside the program's folders or over the database.
#include "updater/UpList.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace pellory {

// The three base folders a file item can name.
struct UpdateFolders {
    QString app;  // "APP_PATH": the application folder
    QString win;  // "WIN_PATH": the programs' shared data folder
    QString sys;  // anything else: the system folder (the database's)
};

struct FileItem {
    int number = 0;          // its section number
    QString sourcePath;      // download address
    QString fileName;        // name in the download folder
    QString destPath;        // as the list writes it
    QString destType;
    QString registerFlag;    // "Y": a component to register
    QString destination;     // the full destination; "" when refused
    QString base;            // the base folder destType names
    QString refusal;         // why the item may not be installed ("" when it may)
};

struct StatementItem {
    int number = 0;
    QString sql;
    bool cut = false;        // longer than the list reader keeps: never run
};

struct UpdateItems {
    std::vector<FileItem> files;
    std::vector<StatementItem> statements;
};

// The items No1 ... NoN of the list, in list order.
UpdateItems ReadUpdateItems(const UpList& list, const UpdateFolders& folders);

// The full destination of destPath under the base folder destType names, or
// "" with the reason in why: an empty, absolute, cut or ".." path, a missing
// base folder, or a path that lands on the database file, its journal or the
// update list is refused.
QString ResolveDestination(const QString& destType, const QString& destPath, bool cut, const UpdateFolders& folders,
                           QString* why);

// path resolved through every link on its way, when it then still lies
// inside folder (itself resolved); "" when it leaves it or is folder itself.
QString ResolvedInside(const QString& folder, const QString& path);

// Whether name is one plain file name (no folder part, not "." or "..").
bool IsPlainFileName(const QString& name);

// The files of the system folder that no update may replace.
QStringList ProtectedFiles(const QString& sysDir);

} // namespace pellory

namespace pellory {

// Copies a downloaded file over its destination without a question. The copy
// is written beside the destination and renamed over it when complete, so a
// failure leaves the old file as it was. The destination's folder must exist.
bool InstallFile(const QString& source, const QString& target, QString* error);

} // namespace pellory
