#pragma once
// The statements behind the filtered record list (账户收支明细) and the
// totals per item over a date range (账户收支信息): which records of the
// signed-in user a set of filters lets through, and what one item adds up to
// over a range. Both read the same records: live ones (neither deleted nor
// hidden with their account; no status at all is live) of live accounts and
// live items.
#include "core/SqlPieces.h"
#include "platform/Recordset.h"
#include "platform/Value.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace pellory {

// The filters of the record list.
struct RecordFilter {
    QString login;                   // owner (as signed in, unescaped)
    std::optional<qint64> account;   // only this account's records
    QString itemCode;                // only this item ("" for every item)
    QString kindGroup;               // "80" incomes, "90" expenses, "" both
    QDate begin;                     // first and last day, both inclusive
    QDate end;
    QString remark;                  // text the remark must contain, taken literally
};

namespace recordlist {

// Columns of the record list's statement, in the grid's order after the row
// numbers: record id, item name, amount, account name, date, remark.
inline constexpr int kFieldCount = 6;

using Statement = pellory::Statement;

// The records the filters let through, ordered by item name, account name,
// date and record id. A record with no remark never matches, as a remark
// that must contain even nothing needs a remark to contain it.
//
// With one account the account's name is read once, not joined to every
// record, and the records come from the owner-account-date index, so only
// that account's records are read; with one item too they come in the
// list's own order and nothing is sorted.
Statement List(const RecordFilter& filter);

// The live records of one item on one live account in one month ("YYYY-MM")
// of the owner (收支明细): id, date, amount, account name and remark, by
// date.
Statement MonthItem(const QString& login, qint64 account, const QString& itemCode, const QString& month);

// A LIKE pattern (under "escape '\'") that matches any text containing the
// trimmed text literally: "%", "_" and "\" lose their wildcard meaning.
QString ContainsPattern(const QString& text);

// The item code and the total in whole cents (each record counted to its
// nearest cent) of the live records of a group ("80" or "90") over a date
// range, one row per item that has records, either on one account (transfer
// halves count) or, without an account, over all the user's accounts
// (transfer halves left out: money moved between one's own accounts is
// neither earned nor spent). One statement for every item: the records of
// the range are read once instead of once per item.
Statement RangeAmounts(const QString& login, const QString& group, const QDate& begin, const QDate& end,
                       std::optional<qint64> account);

} // namespace recordlist
} // namespace pellory
