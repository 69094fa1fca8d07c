#pragma once
// Pieces of SQL that every store writes the same way.
#include "platform/Amount.h"
#include "platform/Connection.h"

#include <QDate>
#include <QString>

#include <vector>

namespace pellory {

// A statement and the values for its "?" marks, in order.
struct Statement {
    QString sql;
    std::vector<Value> params;
};

// A row is live while its RecStatus is Null or empty; 'D' marks a deleted row
// and 'E' a record of a deleted account. With an alias: "(A.RecStatus ...)".
inline QString LiveRecord(const QString& alias = QString())
{
    const QString col = alias.isEmpty() ? QStringLiteral("RecStatus") : alias + QStringLiteral(".RecStatus");
    return QStringLiteral("(") + col + QStringLiteral(" is Null or ") + col + QStringLiteral(" not in ('D','E'))");
}

// A row that is not deleted: live, or a record hidden with its account ('E').
// With an alias as LiveRecord. The code window's query names it in these
// very words.
inline QString NotDeleted(const QString& alias = QString())
{
    const QString prefix = alias.isEmpty() ? QString() : alias + u'.';
    return u'(' + prefix + QStringLiteral("Recstatus<>'D' or ") + prefix + QStringLiteral("RecStatus is Null)");
}

// Moves an account's balance by delta cents. The stored balance is taken to
// its cent, the whole cents are added, and the sum goes back as a cents
// figure: any number of moves, of either sign, leaves no binary tail behind.
inline void MoveBalance(Connection& conn, qint64 account, Cents delta)
{
    // Counted to the cent as every sum counts it, so an old half cent moves
    // the way the windows show it.
    static const QString sql = QStringLiteral("update AccountInfo set Msum=(") + SqlCents(QStringLiteral("Msum"))
        + QStringLiteral("+?)/100.0 where ID=?");
    conn.ExecuteNonQuery(sql, {static_cast<std::int64_t>(delta), static_cast<std::int64_t>(account)});
}

// The first field of the first row as text; "" when there is none.
inline QString FirstText(const Recordset& rs)
{
    return rs.RecordCount() > 0 && rs.FieldCount() > 0 ? rs.at(0, 0).toString() : QString();
}

// The administrators' group: its members manage users and codes and keep no
// accounts of their own.
inline constexpr const char16_t* kAdminGroupCode = u"0001";
// Whether a group is the administrators': its members may delete any code and
// may not keep accounts of their own.
inline bool IsAdminGroup(const Value& groupId)
{
    return groupId.toString() == QStringView(kAdminGroupCode);
}

// The form every date is stored in, so that text comparison orders by time.
inline constexpr const char16_t* kDateForm = u"yyyy-MM-dd";
inline QString DateText(const QDate& date)
{
    return date.toString(QStringView(kDateForm));
}

} // namespace pellory
