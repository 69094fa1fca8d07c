#include "backuptool/DbRepair.h"

#include "backuptool/DbRestore.h"
#include "backuptool/KeyedFile.h"
#include "backuptool/PageSalvage.h"
#include "backuptool/ProgramsGuard.h"
#include "platform/DbCause.h"
#include "core/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <limits>
#include <optional>

namespace pellory::backuptool {

namespace {

constexpr qint64 kMinRowid = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxRowid = std::numeric_limits<qint64>::max();

class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool prepare(sqlite3* db, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        return sqlite3_prepare_v2(db, text.constData(), -1, &stmt_, nullptr) == SQLITE_OK;
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

struct SchemaRow {
    QString type, name, table, sql;
    int rootPage = 0;
};

QString engineText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

QString textAt(sqlite3_stmt* s, int col)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(s, col)) : QString();
}

std::optional<std::vector<SchemaRow>> readSchema(sqlite3* db)
{
    Statement s;
    if (!s.prepare(db, QStringLiteral("SELECT type, name, tbl_name, sql, rootpage FROM sqlite_master ORDER BY rowid")))
        return std::nullopt;
    std::vector<SchemaRow> rows;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        rows.push_back({textAt(s.get(), 0), textAt(s.get(), 1), textAt(s.get(), 2), textAt(s.get(), 3),
                        sqlite3_column_int(s.get(), 4)});
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return rows;
}

bool internalName(const QString& name)
{
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// The number of rows a damaged table had, when a count can still be read:
// from the table itself, else from any intact index over it.
std::optional<qint64> countRows(KeyedFile& file, const QString& table, const std::vector<SchemaRow>& schema)
{
    QStringList tries{QStringLiteral("SELECT count(*) FROM %1").arg(KeyedFile::quoted(table))};
    for (const SchemaRow& row : schema)
        if (row.type == QLatin1String("index") && row.table.compare(table, Qt::CaseInsensitive) == 0)
            tries << QStringLiteral("SELECT count(*) FROM %1 INDEXED BY %2")
                         .arg(KeyedFile::quoted(table), KeyedFile::quoted(row.name));
    for (const QString& sql : tries)
        if (const auto rows = file.column(sql); rows && !rows->isEmpty())
            return rows->first().toLongLong();
    return std::nullopt;
}

// Copies one table's rows in rowid order. A read that fails ends a run of
// rows; the copy then looks for the first position past the damage from
// which reading works again (doubling the step, then halving back) and goes
// on from there. Rows that fail to go into the new file fail the repair.
class TableCopy {
public:
    TableCopy(sqlite3* from, sqlite3* to) : from_(from), to_(to) {}

    bool run(const QString& table, qint64& kept, bool& damaged, QString& error)
    {
        kept = 0;
        damaged = false;
        QStringList columns;
        bool rowidAlias = false;
        {
            Statement info;
            if (!info.prepare(from_, QStringLiteral("PRAGMA table_info(%1)").arg(KeyedFile::quoted(table)))) {
                error = engineText(from_);
                return false;
            }
            int keys = 0;
            QString keyType;
            while (sqlite3_step(info.get()) == SQLITE_ROW) {
                columns << textAt(info.get(), 1);
                if (sqlite3_column_int(info.get(), 5) > 0) {
                    ++keys;
                    keyType = textAt(info.get(), 2);
                }
            }
            // An INTEGER PRIMARY KEY is the rowid itself.
            rowidAlias = keys == 1 && keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        }
        QStringList quotedColumns, params;
        for (const QString& c : columns) {
            quotedColumns << KeyedFile::quoted(c);
            params << QStringLiteral("?");
        }
        const QString name = KeyedFile::quoted(table);
        Statement select, probe, insert;
        const QString list = quotedColumns.join(u',');
        if (!select.prepare(from_, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ?1 ORDER BY rowid").arg(list, name))
            || !probe.prepare(from_, QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ?1 ORDER BY rowid LIMIT 1").arg(name))) {
            error = engineText(from_);
            return false;
        }
        const QString insertSql = rowidAlias
            ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(name, list, params.join(u','))
            : QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (?, %3)").arg(name, list, params.join(u','));
        if (!insert.prepare(to_, insertSql)) {
            error = engineText(to_);
            return false;
        }
        const int firstValue = rowidAlias ? 1 : 0;  // the rowid is bound too unless a column carries it

        qint64 start = kMinRowid;
        for (;;) {
            sqlite3_bind_int64(select.get(), 1, start);
            bool any = false;
            qint64 last = 0;
            int rc;
            while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
                last = sqlite3_column_int64(select.get(), 0);
                for (int i = firstValue; i <= columns.size(); ++i)
                    sqlite3_bind_value(insert.get(), i + 1 - firstValue, sqlite3_column_value(select.get(), i));
                const int done = sqlite3_step(insert.get());
                sqlite3_reset(insert.get());
                if (done != SQLITE_DONE) {
                    error = engineText(to_);
                    sqlite3_reset(select.get());
                    return false;
                }
                any = true;
                ++kept;
            }
            // Ending the statement ends the read, which clears the engine's
            // error state for the next one.
            sqlite3_reset(select.get());
            if (rc == SQLITE_DONE)
                return true;
            damaged = true;
            const qint64 bad = any ? (last == kMaxRowid ? kMaxRowid : last + 1) : start;
            std::optional<qint64> next = readableFrom(probe.get(), bad);
            if (!next)
                return true; // nothing past the damage can be read
            start = *next;
        }
    }

private:
    // Whether reading from rowid `from` works at least to its first row (or
    // to the end of the table).
    static bool readable(sqlite3_stmt* probe, qint64 from)
    {
        sqlite3_bind_int64(probe, 1, from);
        const int rc = sqlite3_step(probe);
        sqlite3_reset(probe);
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }

    // The first position after bad from which reading works; nullopt when
    // none up to the largest rowid does.
    static std::optional<qint64> readableFrom(sqlite3_stmt* probe, qint64 bad)
    {
        qint64 lo = bad;  // reading from here fails
        qint64 step = 1;
        qint64 hi = 0;
        for (;;) {
            if (lo == kMaxRowid)
                return std::nullopt;
            // lo may be far below zero: compare without forming kMaxRowid - lo.
            hi = lo > kMaxRowid - step ? kMaxRowid : lo + step;
            if (readable(probe, hi))
                break;
            lo = hi;
            if (step < (kMaxRowid >> 1))
                step *= 2;
        }
        // The distance between two rowids can exceed qint64: take it unsigned.
        const auto distance = [](qint64 a, qint64 b) { return static_cast<quint64>(b) - static_cast<quint64>(a); };
        while (distance(lo, hi) > 1) {
            const qint64 mid = lo + static_cast<qint64>(distance(lo, hi) / 2);
            if (readable(probe, mid))
                hi = mid;
            else
                lo = mid;
        }
        return hi;
    }

    sqlite3* from_;
    sqlite3* to_;
};

// A table's declared columns as the engine reports them.
struct TableShape {
    QStringList columns;
    QByteArray affinities;
    int rowidColumn = -1;  // the INTEGER PRIMARY KEY column, which is the rowid
};

char affinityOf(const QString& declared)
{
    const QString t = declared.toUpper();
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

std::optional<TableShape> shapeOf(sqlite3* db, const QString& table)
{
    Statement info;
    if (!info.prepare(db, QStringLiteral("PRAGMA table_info(%1)").arg(KeyedFile::quoted(table))))
        return std::nullopt;
    TableShape shape;
    int keys = 0, keyColumn = -1;
    QString keyType;
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
        const QString type = textAt(info.get(), 2);
        shape.columns << textAt(info.get(), 1);
        shape.affinities.append(affinityOf(type));
        if (sqlite3_column_int(info.get(), 5) > 0) {
            ++keys;
            keyType = type;
            keyColumn = static_cast<int>(shape.columns.size()) - 1;
        }
    }
    if (keys == 1 && keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        shape.rowidColumn = keyColumn;
    return shape;
}

// Adds the rows an intact leaf page holds and the copy through the tree
// did not reach; a rowid already copied keeps the tree's copy.
bool addSalvagedRows(PageSalvage& pages, sqlite3* to, const QString& table, const TableShape& shape, qint64& kept,
                     QString& error)
{
    const std::vector<StoredRow> rows = pages.rows(table);
    if (rows.empty())
        return true;
    QStringList names, params;
    if (shape.rowidColumn < 0) {
        names << QStringLiteral("rowid");
        params << QStringLiteral("?");
    }
    for (const QString& c : shape.columns) {
        names << KeyedFile::quoted(c);
        params << QStringLiteral("?");
    }
    Statement insert;
    if (!insert.prepare(to, QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                .arg(KeyedFile::quoted(table), names.join(u','), params.join(u',')))) {
        error = engineText(to);
        return false;
    }
    sqlite3_stmt* s = insert.get();
    const int first = shape.rowidColumn < 0 ? 2 : 1;
    for (const StoredRow& row : rows) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (shape.rowidColumn < 0)
            sqlite3_bind_int64(s, 1, row.rowid);
        for (int i = 0; i < shape.columns.size(); ++i) {
            const int at = first + i;
            if (i == shape.rowidColumn) {
                sqlite3_bind_int64(s, at, row.rowid);
                continue;
            }
            if (static_cast<size_t>(i) >= row.values.size())
                continue;  // a column added after the row was written
            const StoredValue& v = row.values[static_cast<size_t>(i)];
            switch (v.kind) {
            case StoredValue::Null: break;
            case StoredValue::Integer: sqlite3_bind_int64(s, at, v.integer); break;
            case StoredValue::Real: sqlite3_bind_double(s, at, v.real); break;
            case StoredValue::Text:
                sqlite3_bind_text(s, at, v.bytes.constData(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
                break;
            case StoredValue::Blob:
                sqlite3_bind_blob(s, at, v.bytes.constData(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
                break;
            }
        }
        if (sqlite3_step(s) != SQLITE_DONE) {
            error = engineText(to);
            return false;
        }
        kept += sqlite3_changes(to);
    }
    sqlite3_reset(s);
    return true;
}

// Takes out the rows whose record runs on into a damaged overflow page: the
// copy through the tree may hold them with the damaged part zeroed. They
// count as lost.
bool dropUnreadableRows(PageSalvage& pages, sqlite3* to, const QString& table, qint64& kept, QString& error)
{
    const std::vector<qint64> rowids = pages.unreadableRows(table);
    if (rowids.empty())
        return true;
    Statement drop;
    if (!drop.prepare(to, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(KeyedFile::quoted(table)))) {
        error = engineText(to);
        return false;
    }
    for (const qint64 rowid : rowids) {
        sqlite3_reset(drop.get());
        sqlite3_bind_int64(drop.get(), 1, rowid);
        if (sqlite3_step(drop.get()) != SQLITE_DONE) {
            error = engineText(to);
            return false;
        }
        kept -= sqlite3_changes(to);
    }
    sqlite3_reset(drop.get());
    return true;
}

RepairResult failed(const QString& detail, const QString& newPath)
{
    if (!newPath.isEmpty()) {
        QFile::remove(newPath);
        QFile::remove(newPath + QStringLiteral("-journal"));
    }
    RepairResult r;
    r.kind = RepairResult::Failed;
    r.detail = detail;
    return r;
}

} // namespace

qint64 RepairResult::totalLost() const
{
    qint64 n = 0;
    for (const TableRows& t : tables)
        if (t.lost > 0)
            n += t.lost;
    return n;
}

bool RepairResult::lostUnknown() const
{
    for (const TableRows& t : tables)
        if (t.lost < 0)
            return true;
    return false;
}

RepairResult RepairDb(const QString& dbPath, const QDateTime& now)
{
    RepairResult result;
    if (!QFileInfo(dbPath).isFile()) {
        result.kind = RepairResult::Missing;
        return result;
    }
    KeyedFile source;
    // Read-write: a journal left by a program that stopped half-way is
    // played back first, as any program opening the file would.
    if (!source.open(dbPath, KeyedFile::Mode::ReadWrite)) {
        result.kind = source.errorNumber() == SQLITE_BUSY || source.errorNumber() == SQLITE_LOCKED
            ? RepairResult::Busy
            : RepairResult::Unopenable;
        result.detail = source.errorText();
        return result;
    }
    QString problem;
    if (source.integrityOk(&problem)) {
        result.kind = RepairResult::Intact;
        return result;
    }
    if (source.errorNumber() == SQLITE_BUSY || source.errorNumber() == SQLITE_LOCKED) {
        result.kind = RepairResult::Busy;
        result.detail = problem;
        return result;
    }

    // The rebuilt file takes the database's name: no program may hold it.
    ProgramsGuard guard;
    if (!guard.acquire()) {
        // Nothing can be written beside the database: the rebuilt file
        // could not be made there either.
        if (!guard.failure().isEmpty())
            return failed(dbCauseSentence(DbCause::Folder) + QStringLiteral("\n") + guard.failure(), QString());
        result.kind = RepairResult::ProgramRunning;
        return result;
    }

    const std::optional<std::vector<SchemaRow>> schema = readSchema(source.handle());
    if (!schema)
        return failed(engineText(source.handle()), QString());
    const std::optional<QStringList> version = source.column(QStringLiteral("PRAGMA user_version"));

    const QString newPath = KeptName(dbPath, QStringLiteral("repairing"), now);
    KeyedFile target;
    if (!target.open(newPath, KeyedFile::Mode::Create))
        return failed(target.errorText(), newPath);
    if (!target.exec(QStringLiteral("BEGIN")))
        return failed(target.errorText(), newPath);
    if (version && !version->isEmpty())
        target.exec(QStringLiteral("PRAGMA user_version = %1").arg(version->first().toLongLong()));

    for (const SchemaRow& row : *schema)
        if (row.type == QLatin1String("table") && !internalName(row.name) && !target.exec(row.sql))
            return failed(target.errorText(), newPath);

    TableCopy copy(source.handle(), target.handle());
    // The pages are read one by one only once a table turns out damaged.
    std::optional<PageSalvage> pages;
    const auto salvage = [&]() -> PageSalvage* {
        if (!pages) {
            pages.emplace();
            if (!pages->open(dbPath, QByteArray(schema::kDbPassword)))
                return nullptr;
            std::vector<SalvageTree> trees;
            for (const SchemaRow& row : *schema) {
                if (row.rootPage <= 0 || (row.type != QLatin1String("table") && row.type != QLatin1String("index")))
                    continue;
                SalvageTree tree{row.name, row.rootPage, row.type == QLatin1String("table"), {}};
                if (tree.isTable)
                    if (const auto shape = shapeOf(source.handle(), row.name))
                        tree.affinities = shape->affinities;
                trees.push_back(tree);
            }
            pages->walk(trees);
        }
        return pages->pageCount() ? &*pages : nullptr;
    };
    for (const SchemaRow& row : *schema) {
        if (row.type != QLatin1String("table") || internalName(row.name))
            continue;
        TableRows rows;
        rows.table = row.name;
        bool damaged = false;
        QString error;
        if (!copy.run(row.name, rows.kept, damaged, error))
            return failed(error, newPath);
        if (damaged) {
            if (PageSalvage* p = salvage()) {
                const std::optional<TableShape> shape = shapeOf(source.handle(), row.name);
                if (shape && !addSalvagedRows(*p, target.handle(), row.name, *shape, rows.kept, error))
                    return failed(error, newPath);
                if (!dropUnreadableRows(*p, target.handle(), row.name, rows.kept, error))
                    return failed(error, newPath);
            }
            const std::optional<qint64> had = countRows(source, row.name, *schema);
            rows.lost = had ? qMax<qint64>(0, *had - rows.kept) : -1;
        }
        result.tables.push_back(rows);
    }
    // A row whose damaged overflow page is the last thing its table's copy
    // reads comes through with that part zeroed and nothing after it fails:
    // the copy saw no damage. The pages say which rows those are.
    if (PageSalvage* p = salvage()) {
        for (TableRows& rows : result.tables) {
            if (!p->damaged(rows.table))
                continue;
            const qint64 before = rows.kept;
            QString error;
            if (!dropUnreadableRows(*p, target.handle(), rows.table, rows.kept, error))
                return failed(error, newPath);
            if (rows.kept != before && rows.lost == 0) {
                const std::optional<qint64> had = countRows(source, rows.table, *schema);
                rows.lost = had ? qMax<qint64>(0, *had - rows.kept) : -1;
            }
        }
    }
    // A file without its users, groups or parameters cannot be signed into:
    // the damaged original is still worth more than that.
    {
        QStringList empty;
        for (const TableRows& rows : result.tables)
            for (const auto& essential : {QStringLiteral("IUser"), QStringLiteral("IGroup"), QStringLiteral("Para")})
                if (rows.table.compare(essential, Qt::CaseInsensitive) == 0 && rows.kept == 0 && rows.lost != 0)
                    empty << rows.table;
        if (!empty.isEmpty()) {
            RepairResult r = failed(empty.join(QStringLiteral("、")), newPath);
            r.kind = RepairResult::Unusable;
            r.tables = result.tables;
            return r;
        }
    }
    // Indexes are built from the rows now in place; views and triggers last.
    for (const QString& type : {QStringLiteral("index"), QStringLiteral("view"), QStringLiteral("trigger")})
        for (const SchemaRow& row : *schema)
            if (row.type == type && !row.sql.isEmpty() && !internalName(row.name) && !target.exec(row.sql))
                return failed(target.errorText(), newPath);
    // The counters of the AUTOINCREMENT tables never go back.
    if (const auto names = source.column(QStringLiteral("SELECT name FROM sqlite_sequence"))) {
        const auto seqs = source.column(QStringLiteral("SELECT seq FROM sqlite_sequence"));
        Statement raise, add;
        const bool prepared =
            raise.prepare(target.handle(), QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = ?2"))
            && add.prepare(target.handle(), QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?2, ?1 WHERE "
                                                           "NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?2)"));
        for (qsizetype i = 0; prepared && seqs && i < names->size() && i < seqs->size(); ++i) {
            const QByteArray name = names->at(i).toUtf8();
            for (sqlite3_stmt* s : {raise.get(), add.get()}) {
                sqlite3_bind_int64(s, 1, seqs->at(i).toLongLong());
                sqlite3_bind_text(s, 2, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
                sqlite3_step(s);
                sqlite3_reset(s);
            }
        }
    }
    if (!target.exec(QStringLiteral("COMMIT")))
        return failed(target.errorText(), newPath);
    target.close();
    source.close();

    // The new file must be whole and hold every row that was read.
    {
        KeyedFile check;
        if (!check.open(newPath, KeyedFile::Mode::ReadOnly))
            return failed(check.errorText(), newPath);
        QString newProblem;
        if (!check.integrityOk(&newProblem))
            return failed(newProblem, newPath);
        for (const TableRows& rows : result.tables) {
            const auto n = check.column(QStringLiteral("SELECT count(*) FROM %1").arg(KeyedFile::quoted(rows.table)));
            if (!n || n->value(0).toLongLong() != rows.kept)
                return failed(QStringLiteral("%1: %2").arg(rows.table, n ? n->value(0) : check.errorText()), newPath);
        }
    }
    SyncFile(newPath);

    result.keptPath = KeptName(dbPath, QStringLiteral("damaged"), now);
    if (!KeepFile(dbPath, result.keptPath)) {
        result.keptPath.clear();
        return failed(QStringLiteral("无法保留原数据文件。"), newPath);
    }
    const QString journal = dbPath + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        ReplaceFile(journal, result.keptPath + QStringLiteral("-journal"));
    if (!ReplaceFile(newPath, dbPath)) {
        QFile::remove(result.keptPath);
        result.keptPath.clear();
        return failed(QStringLiteral("无法替换数据文件。"), newPath);
    }
    result.kind = RepairResult::Repaired;
    return result;
}

QString RepairMessage(const RepairResult& result)
{
    switch (result.kind) {
    case RepairResult::Intact: return QStringLiteral("修复成功！");
    case RepairResult::Repaired: {
        QStringList lines;
        for (const TableRows& t : result.tables) {
            if (t.lost > 0)
                lines << QStringLiteral("%1：丢失 %2 行，保留 %3 行").arg(t.table).arg(t.lost).arg(t.kept);
            else if (t.lost < 0)
                lines << QStringLiteral("%1：部分数据无法读取（丢失行数不明），保留 %2 行").arg(t.table).arg(t.kept);
        }
        const QString kept = QStringLiteral("数据文件已损坏，已重建。原文件保存为：\n%1").arg(QDir::toNativeSeparators(result.keptPath));
        if (lines.isEmpty())
            return QStringLiteral("修复成功！\n\n%1\n\n没有丢失数据。").arg(kept);
        return QStringLiteral("修复完成，但有数据无法读取而丢失：\n%1\n\n建议用备份文件恢复数据。\n\n%2").arg(lines.join(u'\n'), kept);
    }
    case RepairResult::Unusable:
        return QStringLiteral("修复失败！\n%1 的数据无法读取，修复后的数据文件不能使用。\n数据文件没有改动，请用备份文件恢复数据。")
            .arg(result.detail);
    case RepairResult::Missing: return QStringLiteral("找不到数据文件！");
    case RepairResult::Unopenable:
        return QStringLiteral("数据文件已损坏，无法打开，不能修复！\n请用备份文件恢复数据。\n(%1)").arg(result.detail);
    case RepairResult::Busy: return QStringLiteral("数据文件正在使用中，请先关闭Pellory！");
    case RepairResult::ProgramRunning: return QStringLiteral("请先关闭Pellory！");
    case RepairResult::Failed:
        return QStringLiteral("修复失败!\n数据文件没有改动。\n(%1)").arg(result.detail);
    }
    return QString();
}

} // namespace pellory::backuptool
