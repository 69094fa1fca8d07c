#pragma once
// The database file: its name, its key and how a new one is made.
#include <QString>

namespace pellory {
class Connection;
}

namespace pellory::schema {

inline constexpr const char* kDbFileName = "Money.DLL";
inline constexpr const char* kDbPassword = "Fkmvu#301.wev!%#$*^&";

QString schemaSql();
QString deliveredSql();

// The connection string of the database file at path, with the shipped key.
QString connStringFor(const QString& path);

// Writes a new database file at path: every table and view, and the rows
// delivered with the program. Refuses an existing file (throws DbError).
void createDatabase(const QString& path, bool withDeliveredRows = true);

// Brings the views of an open file to the definitions a new file gets, in one
// transaction: a file made by an older release keeps counting with the views
// it was made with until then. Views are definitions only, so nothing stored
// changes; a file whose views already match is not written. Returns how many
// views were replaced; throws DbError when the file cannot be written.
int updateViews(Connection& conn);

} // namespace pellory::schema
