#include "backuptool/TableCopy.h"

#include "backuptool/KeyedFile.h"

#include <sqlite3.h>

namespace pellory::backuptool {

namespace {

// The column affinity a declared type gives, by the engine's rules.
char affinityOf(const QString& declared)
{
    const QString t = declared.toUpper();
    // The order of checks decides the letter: 'BIGINT' gives 'I', 'VARCHAR(20)' gives 'T', an
    // empty type gives 'B', 'DOUBLE' gives 'R', and 'DECIMAL' gives 'N'.
    if (t.contains(QLatin1String("INT")))
        return 'I';
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return 'T';
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return 'B';
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return 'R';
    return 'N';
}

QString textAt(sqlite3_stmt* s, int col)
{
    // A NULL value gives an empty QString, and the byte count keeps the text from being cut at a
    // NUL.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(s, col)) : QString();
}

void bindValue(sqlite3_stmt* s, int at, const StoredValue& v)
{
    switch (v.kind) {
    case StoredValue::Null: sqlite3_bind_null(s, at); break;
    case StoredValue::Integer: sqlite3_bind_int64(s, at, v.integer); break;
    case StoredValue::Real: sqlite3_bind_double(s, at, v.real); break;
    case StoredValue::Text:
        // With SQLITE_STATIC the engine does not copy the bytes, so they must stay valid until the
        // step. The bindings are cleared after each row.
        sqlite3_bind_text(s, at, v.bytes.constData(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
        break;
    case StoredValue::Blob:
        sqlite3_bind_blob(s, at, v.bytes.constData(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
        break;
    }
}

} // namespace

TableCopy::TableCopy() = default;
TableCopy::~TableCopy() = default;
TableCopy::TableCopy(TableCopy&&) noexcept = default;

bool TableCopy::open(sqlite3* to, const QString& table, QString& error)
{
    to_ = to;
    table_ = table;
    Statement info;
    if (!info.prepare(to, QStringLiteral("PRAGMA table_info(%1)").arg(KeyedFile::quoted(table)))) {
        error = QString::fromUtf8(sqlite3_errmsg(to));
        return false;
    }
    int keys = 0, keyColumn = -1;
    QString keyType;
    int rc;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
        const QString type = textAt(info.get(), 2);
        columns_ << textAt(info.get(), 1);
        const char affinity = affinityOf(type);
        // Column 3 of table_info is notnull, so a NOT NULL column's letter is lower case: 'T'
        // becomes 't'.
        affinities_.append(sqlite3_column_int(info.get(), 3) ? static_cast<char>(affinity - 'A' + 'a') : affinity);
        // Column 5 is the position in the primary key, so a two-column key counts 2 here.
        if (sqlite3_column_int(info.get(), 5) > 0) {
            ++keys;
            keyType = type;
            keyColumn = static_cast<int>(columns_.size()) - 1;
        }
    }
    if (rc != SQLITE_DONE || columns_.isEmpty()) {
        error = QString::fromUtf8(sqlite3_errmsg(to));
        return false;
    }
    // Only a single-column key declared INTEGER aliases the rowid. 'INT PRIMARY KEY' or a
    // two-column key leaves rowidColumn_ at -1, and the rowid is then bound as a value of its own.
    if (keys == 1 && keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
        rowidColumn_ = keyColumn;
        affinities_[keyColumn] = 'K';
    }
    return true;
}

Statement* TableCopy::statementFor(int width, bool newRowids, QString& error)
{
    // Width 3 uses slot 3, or -4 with new rowids. Width 0 with new rowids is -1, so the two modes
    // never share a slot.
    const int slot = newRowids ? -width - 1 : width;
    if (const auto it = statements_.find(slot); it != statements_.end())
        return &it->second;
    // The rowid goes in as its own value unless a column carries it.
    const bool rowidValue = !newRowids && (rowidColumn_ < 0 || rowidColumn_ >= width);
    QStringList names, params;
    // A 2-value record in a table whose rowid column is the 4th names rowid here, since its alias
    // column is not in the list.
    if (rowidValue) {
        names << QStringLiteral("rowid");
        params << QStringLiteral("?");
    }
    for (int i = 0; i < width; ++i) {
        // With new rowids the alias column is left out and the engine picks the rowid. OR IGNORE
        // then skips a row that breaks a unique key.
        if (newRowids && i == rowidColumn_)
            continue;
        names << KeyedFile::quoted(columns_.at(i));
        params << QStringLiteral("?");
    }
    Statement s;
    if (!s.prepare(to_, QStringLiteral("INSERT %1 INTO %2 (%3) VALUES (%4)")
                            .arg(newRowids ? QStringLiteral("OR IGNORE") : QString(), KeyedFile::quoted(table_),
                                 names.join(u','), params.join(u',')))) {
        error = QString::fromUtf8(sqlite3_errmsg(to_));
        return nullptr;
    }
    return &statements_.emplace(slot, std::move(s)).first->second;
}

bool TableCopy::insert(const std::vector<StoredRow>& rows, qint64& added, QString& error, bool newRowids)
{
    added = 0;
    misfits_ = 0;
    for (const StoredRow& row : rows) {
        const int width = static_cast<int>(row.values.size());
        if (width > columns_.size()) {
            ++misfits_;
            continue;
        }
        Statement* statement = statementFor(width, newRowids, error);
        if (!statement)
            return false;
        sqlite3_stmt* s = statement->get();
        int at = 1;
        // Values are bound in statementFor's column order; the alias column takes the row's rowid
        // instead of its stored value.
        if (!newRowids && (rowidColumn_ < 0 || rowidColumn_ >= width))
            sqlite3_bind_int64(s, at++, row.rowid);
        for (int i = 0; i < width; ++i) {
            if (i == rowidColumn_) {
                if (!newRowids)
                    sqlite3_bind_int64(s, at++, row.rowid);
                continue;
            }
            bindValue(s, at++, row.values[static_cast<size_t>(i)]);
        }
        const int rc = sqlite3_step(s);
        // The engine's text is read before the reset. Reset and clear also run on failure, so the
        // cached statement can be used again.
        if (rc != SQLITE_DONE)
            error = QString::fromUtf8(sqlite3_errmsg(to_));
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc != SQLITE_DONE)
            return false;
        // sqlite3_changes gives 0 for a row that OR IGNORE skipped, so `added` counts only rows
        // actually written.
        added += sqlite3_changes(to_);
    }
    return true;
}

} // namespace pellory::backuptool
