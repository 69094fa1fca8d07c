#pragma once
// Pieces of SQL that every store writes the same way.
#include "platform/Amount.h"
#include "platform/Connection.h"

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

// A cents figure as a value of a statement: "(1234/100.0)". The division is
// done by the database in binary, so what lands in a REAL column is exactly
// CentsToDouble(cents), with no decimal text read in between; the brackets
// keep a negative figure one number whatever stands before it.
inline QString SqlCentsValue(Cents cents)
{
    return QStringLiteral("(") + QString::number(cents) + QStringLiteral("/100.0)");
}

// Moves an account's balance by delta cents. The stored balance is taken to
// its cent, the whole cents are added, and the sum goes back as a cents
// figure: any number of moves, of either sign, leaves no binary tail behind.
inline QString MoveBalanceSql(qint64 account, Cents delta)
{
    return QStringLiteral("update AccountInfo set Msum=(cast(round(Msum*100) as integer)+(") + QString::number(delta)
        + QStringLiteral("))/100.0 where ID=") + QString::number(account) + u' ';
}

// The same move with the account and the cents bound as values.
inline void MoveBalance(Connection& conn, qint64 account, Cents delta)
{
    conn.ExecuteNonQuery(
        QStringLiteral("update AccountInfo set Msum=(cast(round(Msum*100) as integer)+?)/100.0 where ID=?"),
        {static_cast<std::int64_t>(delta), static_cast<std::int64_t>(account)});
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
