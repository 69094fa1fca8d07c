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

std::optional<Cents> ParseCents(const QString& typed)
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
        if (cents > static_cast<Cents>(kMaxAmount) * 100 * 100)
            return std::nullopt;
    }
    for (int i = after < 0 ? 0 : after; i < 2; ++i)
        cents *= 10;
    if (cents > static_cast<Cents>(kMaxAmount) * 100)
        return std::nullopt;
    return cents;
}

Cents ToCents(double value)
{
    const double cents = value * 100.0;
    if (!std::isfinite(cents) || std::fabs(cents) >= 9e15)
        return 0;
    // value * 100 carries the binary error of value: 2.345 gives 234.4999...
    // A fraction this close to one half is one half in the 15-digit decimal
    // form the figure stands for, and rounds away from zero.
    const double floor = std::floor(cents);
    double rounded;
    if (std::fabs(cents - floor - 0.5) <= std::fabs(cents) * 8e-16)
        rounded = cents > 0 ? floor + 1 : floor;
    else
        rounded = std::round(cents);
    return static_cast<Cents>(rounded);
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
    // round() alone would take 1.005 (1.00499999... in binary) to 100 cents;
    // the nudge of eight parts in 10^16 makes it the half it stands for, as
    // ToCents counts it, and moves no other figure to another cent.
    return QStringLiteral("cast(round((") + expr + QStringLiteral(")*100*(1+8e-16)) as integer)");
}

} // namespace pellory
