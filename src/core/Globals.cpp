/*
 * Holds the single definition of each program-wide value the header declares.
 */
#include "core/Globals.h"

namespace pellory {

Connection DbConnection;
QString ConnString;
QString DbFilePath;
QString WebSite;
QString LoginUserID;

} // namespace pellory
