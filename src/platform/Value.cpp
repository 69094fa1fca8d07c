/*
 * Converts a Value's variant to text and to numbers. Text reads as a number through leadingNumber,
 * which scans the longest plain decimal prefix by hand and passes only that prefix to a parser
 * that ignores the locale.
 */
#include "platform/Value.h"

#include <cmath>

namespace pellory {

QString Value::toString() const
{
    switch (type()) {
    case Type::Empty:
    case Type::Null:
        return QString();
    case Type::Integer:
        return QString::number(std::get<std::int64_t>(data_));
    case Type::Real: {
        const double d = std::get<double>(data_);
        // Whole reals below 1e15 print without a decimal part, so 3.0 gives "3"; others use 15
        // significant digits, so 0.1 gives "0.1".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<std::int64_t>(d));
        return QString::number(d, 'g', 15);
    }
    case Type::Text:
        return std::get<QString>(data_);
    }
    return QString();
}

double Value::leadingNumber(const QString& text)
{
    // toLatin1 turns characters outside Latin-1 into '?', which ends the scan like any other
    // non-digit.
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* begin = bytes.constData();
    // Only plain decimal notation: strtod would also take "inf", "nan" and hex.
    std::size_t n = 0;
    if (n < static_cast<std::size_t>(bytes.size()) && (begin[n] == '+' || begin[n] == '-'))
        ++n;
    bool digits = false;
    while (n < static_cast<std::size_t>(bytes.size()) && begin[n] >= '0' && begin[n] <= '9') { ++n; digits = true; }
    if (n < static_cast<std::size_t>(bytes.size()) && begin[n] == '.') {
        ++n;
        while (n < static_cast<std::size_t>(bytes.size()) && begin[n] >= '0' && begin[n] <= '9') { ++n; digits = true; }
    }
    // A lone sign or dot, as in "-" or ".", reads as 0.
    if (!digits)
        return 0.0;
    if (n < static_cast<std::size_t>(bytes.size()) && (begin[n] == 'e' || begin[n] == 'E')) {
        std::size_t m = n + 1;
        if (m < static_cast<std::size_t>(bytes.size()) && (begin[m] == '+' || begin[m] == '-'))
            ++m;
        bool expDigits = false;
        while (m < static_cast<std::size_t>(bytes.size()) && begin[m] >= '0' && begin[m] <= '9') { ++m; expDigits = true; }
        // An exponent counts only with digits after it: "3e" and "3e+" stop before the e and read
        // as 3, while "2e3x" reads as 2000.
        if (expDigits)
            n = m;
    }
    // QByteArray::toDouble reads in the C locale whatever LC_NUMERIC says;
    // strtod would read "12.5" as 12 under a decimal-comma locale.
    bool ok = false;
    const double d = QByteArray(begin, static_cast<qsizetype>(n)).toDouble(&ok);
    // An overflowing prefix such as "1e999" gives 0 rather than infinity.
    return ok && std::isfinite(d) ? d : 0.0;
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Empty:
    case Type::Null:
        return 0.0;
    case Type::Integer:
        return static_cast<double>(std::get<std::int64_t>(data_));
    case Type::Real:
        return std::get<double>(data_);
    case Type::Text:
        return leadingNumber(std::get<QString>(data_));
    }
    return 0.0;
}

std::int64_t Value::toInt64() const
{
    if (type() == Type::Integer)
        return std::get<std::int64_t>(data_);
    // Other kinds round half away from zero: "2.5" gives 3 and -2.5 gives -3.
    return static_cast<std::int64_t>(std::llround(toDouble()));
}

} // namespace pellory
