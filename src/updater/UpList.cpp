/*
 * Parses the update list's text into sections of key/value entries, kept in file order, and
 * answers lookups on them. Parse decodes the bytes and splits them on any line ending. It skips
 * blank lines and ';' comments, opens a new section at each '[' line and adds key=value lines to
 * the section opened last, so lines before the first section are lost. Value searches the first
 * section and the first key that match without regard to case, then caps the result at kMaxValue.
 * ItemCount combines the declared total with the item sections actually present.
 */
#include "updater/UpList.h"

#include "platform/TextCodec.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace pellory {

namespace {

// Only a matching pair is stripped: "\"a\"" gives a, while "'x" and a lone quote stay as they are.
QString unquoted(const QString& value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The number the text starts with: optional blanks and sign, digits and a
// decimal part; 0 when it starts with anything else.
double leadingNumber(const QString& text)
{
    // " 3.6abc" gives 3.6 and ".5" gives 0.5. "abc" gives 0, as does any exponent part after the
    // digits, which the pattern leaves out.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0.0;
    bool ok = false;
    // The C locale fixes '.' as the decimal point. A digit string too long to be finite also
    // yields 0.
    const double d = QLocale::c().toDouble(m.captured(1), &ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

} // namespace

std::optional<UpList> UpList::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Parse(file.readAll());
}

UpList UpList::Parse(const QByteArray& bytes)
{
    UpList list;
    const QString text = DecodeText(bytes);
    Section* current = nullptr;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A missing ']' takes the rest of the line: "[No1" names No1, and "[ a ] x" names a.
            const QString name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            list.sections_.append(Section{name, {}});
            // The pointer is taken after the append, so it always points at the newest section
            // even if the append moved the list's storage.
            current = &list.sections_.last();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq <= 0 skips lines without '=' and lines whose key would be empty, such as "=x".
        if (!current || eq <= 0)
            continue;
        current->entries.append(Entry{line.left(eq).trimmed(), unquoted(line.mid(eq + 1).trimmed())});
    }
    return list;
}

const UpList::Section* UpList::find(const QString& section) const
{
    for (const Section& s : sections_)
        if (sameName(s.name, section))
            return &s;
    return nullptr;
}

QString UpList::Value(const QString& section, const QString& key, const QString& def, bool* cut) const
{
    if (cut)
        *cut = false;
    QString value = def;
    if (const Section* s = find(section)) {
        for (const Entry& e : s->entries) {
            if (sameName(e.key, key)) {
                value = e.value;
                break;
            }
        }
    }
    // The cap also applies to def, so a default longer than kMaxValue comes back cut, and cut is
    // set.
    if (value.size() > kMaxValue) {
        if (cut)
            *cut = true;
        value.truncate(kMaxValue);
        // Never keep half of a character outside the basic plane.
        if (value.back().isHighSurrogate())
            value.chop(1);
    }
    return value;
}

int UpList::ItemCount() const
{
    int highest = 0;
    for (const Section& s : sections_) {
        // A name needs at least one character after "No"; "no5" also counts because the prefix is
        // compared without regard to case.
        if (s.name.size() < 3 || !sameName(s.name.left(2), QStringLiteral("No")))
            continue;
        bool ok = false;
        const int n = s.name.mid(2).toInt(&ok);
        // Comparing with ItemSection(n) rejects names that toInt accepts but that differ from the
        // canonical form, such as "No05" for item 5.
        if (ok && n > highest && ItemSection(n).compare(s.name, Qt::CaseInsensitive) == 0)
            highest = n;
    }
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: Total
    // "2.5" gives 2 and "3.5" gives 4.
    const double total = std::nearbyint(leadingNumber(Value(QStringLiteral("ListCount"),
                                                                             QStringLiteral("Total"),
                                                                             QStringLiteral("0"))));
    // Also covers zero, negatives and text that is not a number.
    if (!(total > 0))
        return 0;
    // Total 5 with sections No1, No2 and No7 gives 5, and Total 9 with the same sections gives 7.
    // Only the highest number counts, not whether the numbers below it are present.
    return total < highest ? static_cast<int>(total) : highest;
}

} // namespace pellory
