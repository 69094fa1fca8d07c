#pragma once
// What the ledger's SQL expects of its database beyond plain SQLite.
#include <QString>

struct sqlite3;

namespace pellory::sqldialect {

// SQLite reads "left(" and "right(" as join keywords. Rewrite left(a, n) to
// substr(a, 1, n) and right( to a registered function, leaving string
// literals, quoted names, comments and LEFT JOIN untouched.
QString rewrite(const QString& sql);

// Registers text_left, text_right, cents (SqlCents), now() and the other
// functions the statements and the views use.
void registerFunctions(sqlite3* db);

} // namespace pellory::sqldialect
