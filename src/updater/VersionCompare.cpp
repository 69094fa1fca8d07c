/*
 * Compares version texts, using numbers when both sides are dotted digits and code order
 * otherwise. Parts are compared as digit strings, so no length overflows.
 */
#include "updater/VersionCompare.h"

#include <QRegularExpression>
#include <QStringList>

namespace pellory {

namespace {

bool dottedDigits(const QString& s)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return pattern.match(s).hasMatch();
}

// Two runs of digits as numbers of any length.
int compareNumbers(QStringView a, QStringView b)
{
    // Leading zeros are dropped but one digit is kept, so "007" and "7" compare equal. The longer
    // string is then the larger number: for "10" against "9", sizes 2 > 1 give 1.
    while (a.size() > 1 && a.front() == u'0')
        a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

int CompareVersions(const QString& a, const QString& b)
{
    if (dottedDigits(a) && dottedDigits(b)) {
        const QStringList pa = a.split(u'.');
        const QStringList pb = b.split(u'.');
        const qsizetype n = qMax(pa.size(), pb.size());
        for (qsizetype i = 0; i < n; ++i) {
            // A missing part counts as "0", so "1.0" equals "1".
            const QString x = i < pa.size() ? pa[i] : QStringLiteral("0");
            const QString y = i < pb.size() ? pb[i] : QStringLiteral("0");
            if (const int c = compareNumbers(x, y))
                return sign(c);
        }
        return 0;
    }
    // Reached when either side has anything besides dotted digits. For example, "1.a" against
    // "1.9" is decided by character codes.
    return sign(a.compare(b, Qt::CaseSensitive));
}

} // namespace pellory
