#pragma once
// What the whole main program shares for its life: the one database
// connection and the values start-up and sign-in leave behind.
#include "platform/Connection.h"

#include <QString>

namespace pellory {

// The one connection every window and ClsMain runs its statements on.
extern Connection DbConnection;
// The connection string start-up built (the backup window reopens with it).
extern QString ConnString;
// Full path of the database file.
extern QString DbFilePath;
// The web page address read from the database at start-up.
extern QString WebSite;
// The login id as typed at sign-in, untrimmed.
extern QString LoginUserID;

} // namespace pellory
