#pragma once
// Where the programs find their folders. Each can be overridden by the
// environment, for tests and portable installs:
//   PELLORY_HOME    the programs' home folder; the "system folder" is its system/
//   PELLORY_APPDIR  the application folder (default: the running executable's)
#include <QString>

namespace pellory::paths {

// The programs' home folder: $PELLORY_HOME, else $XDG_DATA_HOME/pellory,
// else ~/.local/share/pellory; a variable set to nothing counts as unset.
// Created on first use; "" if it cannot be.
QString windowsDir();
// The system folder, windowsDir()/system: it holds "Money.DLL" and
// "uplist.ini". Created on first use; "" when it cannot be.
QString systemDir();
// The system folder's path as systemDir() gives it, without creating it or
// the home folder: a program that only looks for its database must leave
// nothing behind when there is none. "" when the folder cannot exist (a file
// stands at it or at one of its parents, or no home is known).
QString systemDirPath();
// The folder of the running program and of the files installed beside it.
QString appDir();
// A folder for temporary files.
QString tempDir();

} // namespace pellory::paths
