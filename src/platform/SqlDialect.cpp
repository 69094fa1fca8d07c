#include "platform/SqlDialect.h"

#include "platform/Amount.h"

#include <QDateTime>
#include <sqlite3.h>

namespace pellory::sqldialect {

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Copies a quoted run starting at i (the opening quote) into out; returns the
// index after it. A doubled closing quote stays inside the run.
qsizetype copyQuoted(const QString& sql, qsizetype i, QChar close, QString& out)
{
    const qsizetype n = sql.size();
    out += sql[i++];
    while (i < n) {
        out += sql[i];
        if (sql[i] == close) {
            if (i + 1 < n && sql[i + 1] == close && close != u']') {
                out += sql[i + 1];
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

// Index of the parenthesis closing the one at open (or -1); firstComma gets
// the first comma at the top level of that pair (or -1).
qsizetype matchingParen(const QString& sql, qsizetype open, qsizetype* firstComma)
{
    int depth = 0;
    QString skipped;
    for (qsizetype i = open; i < sql.size();) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            i = copyQuoted(sql, i, c, skipped);
            continue;
        }
        if (c == u'[') {
            i = copyQuoted(sql, i, QChar(u']'), skipped);
            continue;
        }
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth == 0)
                return i;
        } else if (c == u',' && depth == 1 && *firstComma < 0) {
            *firstComma = i;
        }
        ++i;
    }
    return -1;
}

QString utf8Text(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
}

// left(text, n) and right(text, n) count characters, not bytes; Null in, Null out.
void leftFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = utf8Text(argv[0]);
    const int n = sqlite3_value_int(argv[1]);
    resultText(ctx, s.left(n < 0 ? 0 : n));
}

void rightFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = utf8Text(argv[0]);
    const int n = sqlite3_value_int(argv[1]);
    resultText(ctx, s.right(n < 0 ? 0 : n));
}

void nowFn(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// cents(x): ToCents of the figure, so that the engine counts a stored figure
// to the cent the program counts it to. NULL stays NULL (sum() skips it);
// text and integers are read as the engine reads them as numbers.
void centsFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, ToCents(sqlite3_value_double(argv[0])));
}

} // namespace

QString rewrite(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            i = copyQuoted(sql, i, c, out);
        } else if (c == u'[') {
            i = copyQuoted(sql, i, QChar(u']'), out);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            out += sql.mid(i, stop - i);
            i = stop;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += sql.mid(i, stop - i);
            i = stop;
        } else if (isIdentChar(c)) {
            qsizetype j = i;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i);
            qsizetype k = j;
            while (k < n && sql[k].isSpace())
                ++k;
            const bool call = k < n && sql[k] == u'(';
            const bool preceded = i > 0 && sql[i - 1] == u'.';
            if (call && !preceded && word.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0) {
                // left(a, n) is substr(a, 1, n): the same characters, and an
                // index on substr(OcurrDate, 1, 7) serves the month filters.
                qsizetype comma = -1;
                const qsizetype close = matchingParen(sql, k, &comma);
                if (close > 0 && comma > 0) {
                    out += QLatin1String("substr(") + rewrite(sql.mid(k + 1, comma - k - 1)).trimmed()
                        + QLatin1String(", 1, ") + rewrite(sql.mid(comma + 1, close - comma - 1)).trimmed() + u')';
                    i = close + 1;
                    continue;
                }
                out += QLatin1String("text_left");
            } else if (call && !preceded && word.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0)
                out += QLatin1String("text_right");
            else
                out += word;
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

void registerFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "text_left", 2, flags, nullptr, leftFn, nullptr, nullptr);
    sqlite3_create_function(db, "text_right", 2, flags, nullptr, rightFn, nullptr, nullptr);
    sqlite3_create_function(db, "cents", 1, flags, nullptr, centsFn, nullptr, nullptr);
    sqlite3_create_function(db, "now", 0, SQLITE_UTF8, nullptr, nowFn, nullptr, nullptr);
}

} // namespace pellory::sqldialect
