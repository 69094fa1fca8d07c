#pragma once
// The update program's start and its module state: its own connection to the
// database file, the two addresses read from it and the version a list
// offers.
#include "core/ClsMainBase.h"
#include "platform/DbError.h"

#include <QString>

namespace pellory::ModUpdate {

inline constexpr const char* kProgramName = "Brisolt";
// The program's title: its window's caption and its message boxes' title.
inline constexpr const char16_t* kTitle = u"Pellory在线升级";

// The folder address of the update list (pinfo "WEBINI").
extern QString UpdateListBase;
// The version the last list read offers.
extern QString NewVersion;

// The program's one utility object: the shared class without the main
// program's dialogs, copy and animation.
ClsMainBase& MainCls();

// Opens the connection, shows the window until it closes, closes the
// connection. Returns the program's exit code; a connection that cannot be
// opened is told to the user first.
int Main();
// Opens DbConnection on the database of the system folder. False, after its
// message box, when there is no system folder or the file cannot be opened.
bool ConnectDb();
void CloseDb();
// Reads UpdateListBase and WebSite from the database; returns UpdateListBase.
QString GetWebUrls();

// The update list in the system folder ("" without a system folder).
QString ListPath();
// The folder downloads go to: "Update/" in the application folder, with the
// separator at its end.
QString DownloadFolder();

// The database failure e as the user reads it: when another program holds
// the file and that is the main program, which keeps it to itself until it
// ends, the sentence says to close it first.
QString FailureText(const DbError& e);

// Whether the list in the system folder offers a newer version than the
// installed one; sets NewVersion. False when there is no list.
bool NeedUpdate();

} // namespace pellory::ModUpdate
