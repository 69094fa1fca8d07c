#pragma once
// Pieces of SQL that every store writes the same way.
#include <QDate>
#include <QString>

namespace pellory {

// A row is live while its RecStatus is Null or empty; 'D' marks a deleted row
// and 'E' a record of a deleted account. With an alias: "(A.RecStatus ...)".
inline QString LiveRecord(const QString& alias = QString())
{
    const QString col = alias.isEmpty() ? QStringLiteral("RecStatus") : alias + QStringLiteral(".RecStatus");
    return QStringLiteral("(") + col + QStringLiteral(" is Null or ") + col + QStringLiteral(" not in ('D','E'))");
}

// The administrators' group: its members manage users and codes and keep no
// accounts of their own.
inline constexpr const char16_t* kAdminGroupCode = u"0001";

// The form every date is stored in, so that text comparison orders by time.
inline constexpr const char16_t* kDateForm = u"yyyy-MM-dd";
inline QString DateText(const QDate& date)
{
    return date.toString(QStringView(kDateForm));
}

} // namespace pellory
