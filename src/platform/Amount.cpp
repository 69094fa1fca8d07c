#include "platform/Amount.h"

#include <charconv>
#include <cmath>

namespace pellory {

namespace {

// The digits-and-one-point shape every amount box accepts; decimals counts
// the digits after the point.
bool plainDecimal(const QString& text, int* decimals)
{
    int points = 0;
    int digits = 0;
    *decimals = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.')) {
            ++points;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
            if (points)
                ++*decimals;
        } else {
            return false;
        }
    }
    return points <= 1 && digits > 0;
}

QString normalised(const QString& typed)
{
    QString text = typed.trimmed();
    text.replace(QChar(0x3002), QLatin1Char('.'));
    return text;
}

} // namespace

std::optional<double> ParseAmount(const QString& typed)
{
    const QString text = normalised(typed);
    if (text.isEmpty())
        return 0.0;
    int decimals = 0;
    if (!plainDecimal(text, &decimals))
        return std::nullopt;
    // QString::toDouble reads in the C locale whatever LC_NUMERIC says.
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !(value <= kMaxAmount))
        return std::nullopt;
    return value;
}

std::optional<Cents> ParseCents(const QString& typed, Cents most)
{
    const QString text = normalised(typed);
    if (text.isEmpty())
        return Cents{0};
    int decimals = 0;
    if (!plainDecimal(text, &decimals) || decimals > 2)
        return std::nullopt;
    // Whole cents from the digits themselves: no binary figure in between.
    Cents cents = 0;
    int after = -1;
    for (const QChar c : text) {
        if (c == QLatin1Char('.')) {
            after = 0;
            continue;
        }
        cents = cents * 10 + (c.unicode() - '0');
        if (after >= 0)
            ++after;
        if (cents > most * 100)
            return std::nullopt;
    }
    for (int i = after < 0 ? 0 : after; i < 2; ++i)
        cents *= 10;
    if (cents > most)
        return std::nullopt;
    return cents;
}

Cents ToCents(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9e16)
        return 0;
    // Nearly every figure read is a cents figure written as CentsToDouble.
    // Below 2^46 doubles lie closer than a cent apart, so the one cents
    // figure whose nearest double this is is also the shortest decimal that
    // reads back as it: no digits need to be written for those.
    if (std::fabs(value) < 0x1p46) {
        // The nearest whole number of cents without a library call; should a
        // tie go the wrong way, the check below sends it the long way.
        const auto whole = static_cast<Cents>(value * 100.0 + (value < 0 ? -0.5 : 0.5));
        if (static_cast<double>(whole) / 100.0 == value)
            return whole;
    }

    // Any other figure: its shortest decimal, "d.ddde±x", rounded at the cent
    // by its digits. The first digit past the cent decides: 5 or more is half
    // or above (the shortest form ends in no zero), and goes away from zero.
    char buf[40];
    const auto written = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    char digits[24];
    int count = 0;
    const char* p = buf;
    for (; p < written.ptr && *p != 'e'; ++p)
        if (*p != '.' && count < static_cast<int>(sizeof digits))
            digits[count++] = *p;
    int exponent = 0;
    if (p < written.ptr)
        std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, written.ptr, exponent);
    // digits times 10^shift is the figure in cents.
    const int shift = exponent + 2 - (count - 1);
    Cents cents = 0;
    if (shift >= 0) {
        for (int i = 0; i < count; ++i)
            cents = cents * 10 + (digits[i] - '0');
        for (int i = 0; i < shift; ++i)
            cents *= 10;
    } else {
        const int kept = count + shift;
        for (int i = 0; i < kept; ++i)
            cents = cents * 10 + (digits[i] - '0');
        if (kept >= 0 && digits[kept] >= '5')
            ++cents;
    }
    return value < 0 ? -cents : cents;
}

int FormatCentsTo(Cents cents, char* buf)
{
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    char* p = buf;
    if (negative)
        *p++ = '-';
    p = std::to_chars(p, buf + 28, magnitude / 100).ptr;
    const int part = static_cast<int>(magnitude % 100);
    *p++ = '.';
    *p++ = static_cast<char>('0' + part / 10);
    *p++ = static_cast<char>('0' + part % 10);
    return static_cast<int>(p - buf);
}

QString FormatCents(Cents cents)
{
    char buf[32];
    return QString::fromLatin1(buf, FormatCentsTo(cents, buf));
}

QString PlainCents(Cents cents)
{
    QString text = FormatCents(cents);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString SqlCents(const QString& expr)
{
    return QStringLiteral("cents(") + expr + u')';
}

} // namespace pellory
