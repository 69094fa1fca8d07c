#include "platform/Amount.h"

namespace pellory {

std::optional<double> ParseAmount(const QString& typed)
{
    QString text = typed.trimmed();
    text.replace(QChar(0x3002), QLatin1Char('.'));
    if (text.isEmpty())
        return 0.0;
    int points = 0;
    int digits = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else
            return std::nullopt;
    }
    if (points > 1 || digits == 0)
        return std::nullopt;
    // QString::toDouble reads in the C locale whatever LC_NUMERIC says.
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !(value <= kMaxAmount))
        return std::nullopt;
    return value;
}

} // namespace pellory
