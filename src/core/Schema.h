#pragma once
// The database file: its name, its key and how a new one is made.
#include <QString>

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

} // namespace pellory::schema
