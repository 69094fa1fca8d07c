/*
 * Builds the monthly analysis figures. RangeEndingAt turns today and a count of months into an
 * inclusive "YYYY-MM" range. MonthSums runs one grouped query over Tbl_InExData for a Query and
 * turns each row into a MonthSum in cents. MonthLabel and Title make the text the chart shows.
 * Month strings pass unchanged from the range into the SQL comparisons against left(OcurrDate,7)
 * and back out in each MonthSum, so every step relies on the zero-padded "YYYY-MM" form.
 */
#include "ledger/AnalysisStore.h"

#include "core/ClsMainBase.h"
#include "core/Globals.h"
#include "core/SqlPieces.h"
#include "platform/Amount.h"

#include <QRegularExpression>

namespace pellory::AnalysisStore {

namespace {

// Zero-pads the month so that text comparison orders months correctly: 2024 and 3 give "2024-03",
// which sorts before "2024-10"; "2024-3" would not.
QString monthText(int year, int month)
{
    return QString::number(year) + u'-' + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

} // namespace

MonthRange RangeEndingAt(const QDate& today, int monthsBack)
{
    qint16 year = 0;
    qint16 month = 0;
    // The start month comes back through the year and month out-parameters, while the end is
    // always today's month.
    ClsMainBase::GetBackMonDate(static_cast<qint16>(today.year()), static_cast<qint16>(today.month()),
                                static_cast<qint16>(monthsBack), year, month);
    return {monthText(year, month), monthText(today.year(), today.month())};
}

QList<MonthSum> MonthSums(const Query& q)
{
    const QString month = QStringLiteral("left(OcurrDate,7)");
    // Each record counts to its nearest cent, and the cents add up exactly.
    QString sql = QStringLiteral("Select ") + month + QStringLiteral(",sum(") + SqlCents(QStringLiteral("ocurrAmount"))
        + QStringLiteral(") as ASum from Tbl_InExData where ") + month + QStringLiteral(">=? and ") + month
        + QStringLiteral("<=? and ");
    // Placeholders are bound in the order their ? is appended: begin, end, code, then the account
    // id when byAccount is set, then the login id.
    Connection::Params values{Trim(q.range.begin), Trim(q.range.end), Trim(q.code)};
    // For the two totals only the two-character group prefix is compared, so "80" matches every
    // income item such as "8001"; any other code must match ClassID exactly.
    const bool total = q.code == QStringView(kIncomeTotal) || q.code == QStringView(kExpenseTotal);
    sql += total ? QStringLiteral("left(ClassID,2)=?") : QStringLiteral("ClassID=?");
    // With one account the transfer filter is not added, so that account's sums include money
    // moved in and out of it.
    if (q.byAccount) {
        sql += QStringLiteral(" and CorrActCode=?");
        values.emplace_back(q.accountId);
    } else if (total) {
        // Money moved between the user's own accounts is neither earned nor
        // spent: both rows of a transfer stay out of the grand totals.
        sql += QStringLiteral(" and coalesce(IsSum,'')<>'N'");
    }
    // A record is live unless deleted ('D') or hidden with its account ('E');
    // one without a status is live too.
    sql += QStringLiteral(" and ") + LiveRecord() + QStringLiteral(" and UserID=? group by ") + month
        + QStringLiteral(" order by ") + month;
    values.emplace_back(Trim(q.loginId));
    const Recordset rs = DbConnection.Execute(sql, values);
    QList<MonthSum> out;
    out.reserve(rs.RecordCount());
    // A month whose amounts are all null sums to null; it is kept with 0 cents rather than
    // dropped.
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const Value sum = rs.at(r, 1);
        out.push_back({ClsMainBase::NulltoStr(rs.at(r, 0)), sum.isNull() ? Cents{0} : sum.toInt64()});
    }
    return out;
}

QString MonthLabel(const QString& month)
{
    // Static so the pattern is compiled once. It accepts exactly four digits, a hyphen and two
    // digits: "2024-03" becomes "2024年03月", while "2024-3" is returned unchanged.
    static const QRegularExpression yearMonth(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const QRegularExpressionMatch m = yearMonth.match(month);
    if (!m.hasMatch())
        return month;
    return m.captured(1) + QStringLiteral("年") + m.captured(2) + QStringLiteral("月");
}

QString Title(const Query& q, const QString& accountName, const QString& itemName)
{
    QString what;
    if (q.code == QStringView(kIncomeTotal))
        what = QStringLiteral("的总收入");
    else if (q.code == QStringView(kExpenseTotal))
        what = QStringLiteral("的总支出");
    else
        what = QStringLiteral("的") + itemName;
    // The one-account form starts with two blanks and the all-accounts form with three; the title
    // then reads who, from the range's begin to its end, and what.
    const QString who = q.byAccount ? QStringLiteral("  ") + accountName + QStringLiteral("账户从")
                                    : QStringLiteral("   全部账户从");
    return who + q.range.begin + QStringLiteral("到") + q.range.end + what + QStringLiteral("   ");
}

} // namespace pellory::AnalysisStore
