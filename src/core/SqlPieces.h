#pragma once
// Pieces of SQL that every store writes the same way.
#include "platform/Amount.h"
#include "platform/Connection.h"
#include "platform/DbError.h"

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

// A move that would take a balance past kMaxBalanceCents either way, where
// its figure would no longer be kept to the cent. Its text is the sentence
// the user sees; the action's transaction is undone with it.
class BalanceBeyondRange : public DbError {
public:
    explicit BalanceBeyondRange(const QString& account)
        : DbError(19, QStringLiteral("账户“%1”的余额将超出本系统能准确记到分的范围（正负 %2），此次操作没有保存。")
                          .arg(account, FormatCents(kMaxBalanceCents)))
    {
    }
};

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
// A move that would take the balance past kMaxBalanceCents is refused with
// BalanceBeyondRange; one that brings an older, larger balance nearer to 0
// is not.
inline void MoveBalance(Connection& conn, qint64 account, Cents delta)
{
    // Counted to the cent as every sum counts it, so an old half cent moves
    // the way the windows show it.
    static const QString sql = QStringLiteral("update AccountInfo set Msum=(") + SqlCents(QStringLiteral("Msum"))
        + QStringLiteral("+?1)/100.0 where ID=?2 and (abs(") + SqlCents(QStringLiteral("Msum"))
        + QStringLiteral("+?1)<=?3 or abs(Msum)<70000000000000 and abs(") + SqlCents(QStringLiteral("Msum"))
        + QStringLiteral("+?1)<=abs(") + SqlCents(QStringLiteral("Msum")) + QStringLiteral("))");
    const auto id = static_cast<std::int64_t>(account);
    if (conn.ExecuteNonQuery(sql, {static_cast<std::int64_t>(delta), id, static_cast<std::int64_t>(kMaxBalanceCents)}) > 0)
        return;
    // No row moved: no such account (nothing to move, as ever), or the
    // balance would leave the range.
    const Recordset rs = conn.Execute(QStringLiteral("select AName from AccountInfo where ID=?"), {id});
    if (rs.RecordCount() > 0)
        throw BalanceBeyondRange(rs.at(0, 0).toString().trimmed());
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
