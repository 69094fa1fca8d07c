#pragma once
// Pieces of SQL that every store writes the same way.
#include <QString>

namespace pellory {

// A row is live while its RecStatus is Null or empty; 'D' marks a deleted row
// and 'E' a record of a deleted account. With an alias: "(A.RecStatus ...)".
inline QString LiveRecord(const QString& alias = QString())
{
    const QString col = alias.isEmpty() ? QStringLiteral("RecStatus") : alias + QStringLiteral(".RecStatus");
    return QStringLiteral("(") + col + QStringLiteral(" is Null or ") + col + QStringLiteral(" not in ('D','E'))");
}

} // namespace pellory
