#include "backuptool/DbRepair.h"

#include "backuptool/DbRestore.h"
#include "backuptool/KeyedFile.h"
#include "backuptool/PageSalvage.h"
#include "backuptool/ProgramsGuard.h"
#include "backuptool/TableCopy.h"
#include "core/Schema.h"
#include "platform/DbCause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <set>

namespace pellory::backuptool {

namespace {

const QString kSequence = QStringLiteral("sqlite_sequence");

bool internalName(const QString& name)
{
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isTree(const SchemaObject& o)
{
    return o.type == QLatin1String("table") || o.type == QLatin1String("index");
}

QString textOf(const StoredValue& v)
{
    return v.kind == StoredValue::Text ? QString::fromUtf8(v.bytes)
        : v.kind == StoredValue::Integer ? QString::number(v.integer) : QString();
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

// A database as the program writes it, made afresh in a scratch folder:
// the schema and tree roots a file starts with, and the delivered rows.
struct Delivered {
    QTemporaryDir dir;
    PageSalvage pages;
    std::vector<SchemaObject> schema;
    bool ok = false;

    Delivered()
    {
        const QString path = dir.path() + QStringLiteral("/delivered.db");
        try {
            if (!dir.isValid())
                return;
            schema::createDatabase(path);
        } catch (const std::exception&) {
            return;
        }
        if (!pages.open(path, QByteArray(schema::kDbPassword)))
            return;
        schema = pages.readSchema();
        for (const SchemaObject& o : schema)
            if (isTree(o) && o.rootPage > 0)
                pages.walk(o.name, o.rootPage, o.type == QLatin1String("table"));
        ok = pages.sound();
    }
};

bool keptRowid(const std::vector<StoredRow>& rows, qint64 rowid)
{
    const auto it = std::lower_bound(rows.begin(), rows.end(), rowid,
                                     [](const StoredRow& r, qint64 v) { return r.rowid < v; });
    return it != rows.end() && it->rowid == rowid;
}

// The entries of the index whose rows were not kept; nullopt when the
// index is damaged.
std::optional<std::vector<std::vector<StoredValue>>> lostEntries(PageSalvage& pages, const QString& index,
                                                                  const std::vector<StoredRow>& kept)
{
    return pages.indexEntries(index, [&](qint64 rowid) { return !keptRowid(kept, rowid); });
}

// The rows the table lost: the rows an intact index over it names and the
// pages no longer hold; without one, the rows whose overflow pages are lost
// when the damage can have cost no others; -1 when it cannot be told.
qint64 lossOf(PageSalvage& pages, const QString& table, const SalvagedRows& got, qint64 misfits,
              const std::vector<SchemaObject>& schema)
{
    if (!pages.damaged(table) && got.unreadable.empty() && misfits == 0)
        return 0;
    for (const SchemaObject& o : schema) {
        if (o.type != QLatin1String("index") || !sameName(o.table, table) || o.rootPage <= 0
            || o.sql.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive))
            continue;
        if (const auto lost = lostEntries(pages, o.name, got.rows))
            return static_cast<qint64>(lost->size());
    }
    return pages.lossUncounted(table) || misfits ? -1 : static_cast<qint64>(got.unreadable.size());
}

// A delivered row put back, as the box names it.
QString describePutBack(const QString& table, const StoredRow& row)
{
    const QString key = row.values.empty() ? QString() : textOf(row.values.front());
    if (sameName(table, QStringLiteral("IUser")))
        return QStringLiteral("用户 %1（初始密码）").arg(key);
    const QString name = row.values.size() > 1 ? textOf(row.values[1]) : QString();
    return QStringLiteral("用户组 %1 %2").arg(key, name).trimmed();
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
    const QFileInfo info(dbPath);
    if (!info.isFile()) {
        result.kind = RepairResult::Missing;
        return result;
    }
    // Neither is damage: a rebuilt file could only lose what the user has.
    if (info.size() == 0 || !info.isReadable()) {
        result.kind = RepairResult::Refused;
        result.detail = info.size() == 0
            ? QString::fromUtf16(kEmptyDbFileText) + QDir::toNativeSeparators(dbPath)
            : dbCauseSentence(DbCause::NoPermission) + u'\n' + QDir::toNativeSeparators(dbPath);
        return result;
    }
    // A journal left by a program that stopped half-way is played back
    // first, as any program opening the file would (read-write for that).
    KeyedFile source;
    bool opened = false;
    const auto openSource = [&] {
        opened = source.open(dbPath, KeyedFile::Mode::ReadWrite);
        return opened || (source.errorNumber() != SQLITE_BUSY && source.errorNumber() != SQLITE_LOCKED);
    };
    const auto busy = [&](const QString& detail) {
        result.kind = RepairResult::Busy;
        result.detail = detail;
        return result;
    };
    if (QFileInfo(dbPath + QStringLiteral("-journal")).size() > 0 && !openSource())
        return busy(source.errorText());

    PageSalvage pages;
    if (!pages.open(dbPath, QByteArray(schema::kDbPassword))) {
        // The engine's words for it, when it has any.
        result.kind = RepairResult::Unopenable;
        if (!opened)
            openSource();
        result.detail = opened ? QString() : source.errorText();
        return result;
    }
    std::vector<SchemaObject> schema = pages.readSchema();
    for (const SchemaObject& o : schema)
        if (isTree(o) && o.rootPage > 0)
            pages.walk(o.name, o.rootPage, o.type == QLatin1String("table"));
    // Every page in use is intact: the engine's check has the last word.
    if (pages.sound()) {
        if (!opened && !openSource())
            return busy(source.errorText());
        QString problem;
        if (opened && source.integrityOk(&problem)) {
            result.kind = RepairResult::Intact;
            return result;
        }
        if (source.errorNumber() == SQLITE_BUSY || source.errorNumber() == SQLITE_LOCKED)
            return busy(problem);
    }
    source.close();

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

    // What the file's schema pages lost, the program knows: it writes the
    // delivered database. Its objects come in with the roots a new file has.
    std::optional<Delivered> delivered;
    const auto reference = [&]() -> Delivered* {
        if (!delivered)
            delivered.emplace();
        return delivered->ok ? &*delivered : nullptr;
    };
    std::vector<size_t> toFind;  // objects whose tree is still to be found
    if (!pages.schemaComplete()) {
        Delivered* d = reference();
        if (!d)
            return failed(QStringLiteral("无法生成本系统的数据库结构。"), QString());
        for (SchemaObject o : d->schema) {
            if (std::any_of(schema.begin(), schema.end(), [&](const SchemaObject& s) { return sameName(s.name, o.name); }))
                continue;
            if (d->pages.pageSize() != pages.pageSize())
                o.rootPage = 0;
            schema.push_back(o);
            toFind.push_back(schema.size() - 1);
        }
    }

    const QString newPath = KeptName(dbPath, QStringLiteral("repairing"), now);
    KeyedFile target;
    // The new file is written in one go and synced before it takes the
    // database's name: its pages stay in memory until the commit (every
    // spill would be encrypted and read back while the indexes are built).
    if (!target.open(newPath, KeyedFile::Mode::Create)
        || !target.exec(QStringLiteral("PRAGMA cache_size = -262144; PRAGMA temp_store = MEMORY; PRAGMA synchronous = OFF"))
        || !target.exec(QStringLiteral("BEGIN"))
        || !target.exec(QStringLiteral("PRAGMA user_version = %1").arg(pages.userVersion())))
        return failed(target.errorText(), newPath);
    std::vector<std::pair<QString, TableCopy>> copies;  // in schema order; the counters first
    for (const SchemaObject& o : schema)
        if (o.type == QLatin1String("table") && !internalName(o.name) && !target.exec(o.sql))
            return failed(target.errorText(), newPath);
    QString error;
    {
        TableCopy sequence;
        if (sequence.open(target.handle(), kSequence, error))
            copies.emplace_back(kSequence, std::move(sequence));
    }
    for (const SchemaObject& o : schema) {
        if (o.type != QLatin1String("table") || internalName(o.name))
            continue;
        TableCopy copy;
        if (!copy.open(target.handle(), o.name, error))
            return failed(error, newPath);
        copies.emplace_back(o.name, std::move(copy));
    }
    const auto copyOf = [&](const QString& name) -> TableCopy* {
        for (auto& [table, copy] : copies)
            if (sameName(table, name))
                return &copy;
        return nullptr;
    };

    // A root the program's own schema names is taken when its page is free
    // and its records fit the table; otherwise the table's leaves are found
    // among the pages no tree reaches.
    for (const size_t i : toFind) {
        SchemaObject& o = schema[i];
        const bool isTable = o.type == QLatin1String("table");
        if (!isTree(o) || o.rootPage <= 0 || !pages.freeRoot(o.rootPage, isTable)) {
            o.rootPage = 0;
            continue;
        }
        if (isTable) {
            const TableCopy* copy = copyOf(o.name);
            const std::vector<StoredRow> sample = pages.firstLeafRows(o.rootPage);
            if (!copy || (!sample.empty() && !RowsFit(sample, copy->affinities()))) {
                o.rootPage = 0;
                continue;
            }
        }
        pages.walk(o.name, o.rootPage, isTable);
    }
    {
        std::map<QString, QByteArray> candidates;
        for (const auto& [table, copy] : copies)
            if (table != kSequence && pages.damaged(table))
                candidates.emplace(table, copy.affinities());
        pages.assignOrphans(candidates);
    }

    for (auto& [table, copy] : copies) {
        const SalvagedRows got = pages.rows(table);
        TableRows rows;
        rows.table = table;
        if (!copy.insert(got.rows, rows.kept, error))
            return failed(error, newPath);
        if (table == kSequence)
            continue;  // the counters rise with the rows anyway
        rows.lost = lossOf(pages, table, got, copy.misfits(), schema);

        const bool users = sameName(table, QStringLiteral("IUser"));
        if (rows.lost != 0 && (users || sameName(table, QStringLiteral("IGroup")))) {
            // Nobody could sign in again without the administrator and the
            // groups: the delivered ones come back where they were lost.
            Delivered* d = reference();
            if (!d)
                return failed(QStringLiteral("无法生成本系统的初始数据。"), newPath);
            for (const StoredRow& row : d->pages.rows(table).rows) {
                qint64 added = 0;
                if (!copy.insert({row}, added, error, true))
                    return failed(error, newPath);
                rows.putBack += added;
                if (added)
                    result.putBack << describePutBack(table, row);
            }
        }
        if (users && rows.lost != 0) {
            // The primary key's index names the users whose rows were lost.
            std::optional<std::vector<std::vector<StoredValue>>> lost;
            for (const SchemaObject& o : schema)
                if (o.type == QLatin1String("index") && sameName(o.table, table) && o.sql.isEmpty())
                    if ((lost = lostEntries(pages, o.name, got.rows)))
                        break;
            if (lost)
                for (const auto& entry : *lost)
                    result.lostSignIns << textOf(entry.front());
            else
                result.signInsUnknown = true;
        }
        // Without its version row the update program would run every update
        // again: no such file may take the database's place.
        if (sameName(table, QStringLiteral("Para")) && rows.lost != 0 && rows.kept == 0) {
            RepairResult r = failed(table, newPath);
            r.kind = RepairResult::Unusable;
            return r;
        }
        result.tables.push_back(rows);
    }

    // Indexes are built from the rows now in place; views and triggers last.
    for (const QString& type : {QStringLiteral("index"), QStringLiteral("view"), QStringLiteral("trigger")})
        for (const SchemaObject& o : schema)
            if (o.type == type && !o.sql.isEmpty() && !internalName(o.name) && !target.exec(o.sql))
                return failed(target.errorText(), newPath);
    if (!target.exec(QStringLiteral("COMMIT")))
        return failed(target.errorText(), newPath);
    // The new file must be whole and hold every row that was read.
    {
        QString newProblem;
        if (!target.integrityOk(&newProblem, true))
            return failed(newProblem, newPath);
        for (const TableRows& rows : result.tables) {
            const auto n = target.column(QStringLiteral("SELECT count(*) FROM %1").arg(KeyedFile::quoted(rows.table)));
            if (!n || n->value(0).toLongLong() != rows.kept + rows.putBack)
                return failed(QStringLiteral("%1: %2").arg(rows.table, n ? n->value(0) : target.errorText()), newPath);
        }
    }
    target.close();
    SyncFile(newPath);

    result.keptPath = KeptName(dbPath, QStringLiteral("damaged"), now);
    if (!KeepFile(dbPath, result.keptPath)) {
        result.keptPath.clear();
        return failed(QStringLiteral("无法保留原数据文件。"), newPath);
    }
    // A journal the engine could not play back belongs to the damaged file:
    // beside the new one it would be played into it.
    const QString journal = dbPath + QStringLiteral("-journal");
    const QString keptJournal = result.keptPath + QStringLiteral("-journal");
    const bool withJournal = QFileInfo::exists(journal);
    const bool replaced = (!withJournal || ReplaceFile(journal, keptJournal)) && ReplaceFile(newPath, dbPath);
    if (!replaced) {
        if (withJournal && !QFileInfo::exists(journal))
            ReplaceFile(keptJournal, journal);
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
        QStringList notes;
        if (!result.putBack.isEmpty())
            notes << QStringLiteral("已补回系统必需的初始数据：%1。").arg(result.putBack.join(QStringLiteral("、")));
        if (!result.lostSignIns.isEmpty())
            notes << QStringLiteral("以下用户的登录信息已丢失，请系统管理员以相同的用户名重新添加（他们的账户、记录和笔记仍归他们所有）：%1")
                         .arg(result.lostSignIns.join(QStringLiteral("、")));
        else if (result.signInsUnknown)
            notes << QStringLiteral("部分用户的登录信息已丢失，无法确定是哪些用户，请系统管理员核对用户列表。");
        const QString kept = QStringLiteral("数据文件已损坏，已重建。原文件保存为：\n%1").arg(QDir::toNativeSeparators(result.keptPath));
        const QString extra = notes.isEmpty() ? QString() : QStringLiteral("\n\n") + notes.join(u'\n');
        if (lines.isEmpty())
            return QStringLiteral("修复成功！\n\n%1\n\n没有丢失数据。%2").arg(kept, extra);
        return QStringLiteral("修复完成，但有数据无法读取而丢失：\n%1%2\n\n建议用备份文件恢复数据。\n\n%3")
            .arg(lines.join(u'\n'), extra, kept);
    }
    case RepairResult::Unusable:
        return QStringLiteral("修复失败！\n%1 表中记录数据版本的一行无法读取。没有它，升级程序会把已经做过的升级再做一遍，"
                              "所以修复后的文件不能使用。\n原数据文件没有改动，仍是要使用的数据文件；请用备份文件恢复数据。")
            .arg(result.detail);
    case RepairResult::Refused: return result.detail + QStringLiteral("\n数据文件没有改动。");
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
