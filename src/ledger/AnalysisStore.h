#pragma once
// The statements behind the monthly analysis chart: the accounts and items it
// offers, the month range it covers, and per month the sum of the total
// income, the total expense or one item, on one account or on all of the
// signed-in user's accounts.
#include "platform/Amount.h"
#include "platform/Recordset.h"

#include <QDate>
#include <QList>
#include <QString>

namespace pellory::AnalysisStore {

// The codes of the two totals the item list starts with.
inline constexpr const char16_t* kIncomeTotal = u"80";
inline constexpr const char16_t* kExpenseTotal = u"90";

// Months as "YYYY-MM", both ends included.
struct MonthRange {
    QString begin;
    QString end;
};
// From the month monthsBack months before today's month to today's month:
// monthsBack + 1 calendar months.
MonthRange RangeEndingAt(const QDate& today, int monthsBack);

// What a chart sums: code "80" the total income, "90" the total expense,
// another code that one item.
struct Query {
    QString code;
    qint64 accountId = 0;
    bool byAccount = false;   // the one account, or all accounts
    MonthRange range;
    QString loginId;
};
struct MonthSum {
    QString month;   // "YYYY-MM" as the records hold it
    Cents sum = 0;   // each record to its nearest cent
};
// Month and sum in whole cents of the query, one row per month that has
// records, months ascending. The totals over all accounts leave out both rows
// of every transfer; deleted records and those of deleted accounts never count.
QList<MonthSum> MonthSums(const Query& q);

// "YYYY-MM" shown as "YYYY年MM月"; any other text as it is.
QString MonthLabel(const QString& month);

// The chart's title for the query; accountName names the one account,
// itemName the item.
QString Title(const Query& q, const QString& accountName, const QString& itemName);

} // namespace pellory::AnalysisStore
