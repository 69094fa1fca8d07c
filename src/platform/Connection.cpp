#include "platform/Connection.h"

#include "platform/DbCause.h"
#include "platform/SqlDialect.h"

#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace pellory {

namespace {

QString quoteLiteral(const QString& s)
{
    QString q = s;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

// Declared types that hold numbers; computed fields are judged by their values.
bool numericDeclType(const char* decl, bool& known)
{
    known = decl != nullptr;
    if (!decl)
        return false;
    const QByteArray t = QByteArray(decl).toUpper();
    if (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT") || t.contains("BLOB"))
        return false;
    return t.contains("INT") || t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB")
        || t.contains("NUM") || t.contains("DEC") || t.contains("MONEY") || t.contains("CURRENCY");
}

// Steps a prepared statement to its end, keeping its rows when asked; returns
// the engine's final code (SQLITE_DONE when all went well).
int stepRows(sqlite3_stmt* stmt, Recordset* rows)
{
    // A kept statement is prepared again inside its first step when another
    // connection has changed the schema since: its shape (how many columns,
    // their names and types) is read after that step, never before it.
    int rc = sqlite3_step(stmt);
    const int cols = sqlite3_column_count(stmt);
    QStringList names;
    std::vector<bool> numeric(static_cast<std::size_t>(cols), false);
    std::vector<bool> declKnown(static_cast<std::size_t>(cols), false);
    std::vector<int> seenNumber(static_cast<std::size_t>(cols), 0);
    std::vector<int> seenText(static_cast<std::size_t>(cols), 0);
    for (int c = 0; c < cols; ++c) {
        names << QString::fromUtf8(sqlite3_column_name(stmt, c));
        bool known = false;
        numeric[c] = numericDeclType(sqlite3_column_decltype(stmt, c), known);
        declKnown[c] = known;
    }
    std::vector<Value> cells;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        if (!rows)
            continue;
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                cells.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c)));
                ++seenNumber[c];
                break;
            case SQLITE_FLOAT:
                cells.emplace_back(sqlite3_column_double(stmt, c));
                ++seenNumber[c];
                break;
            case SQLITE_NULL:
                cells.push_back(Value::null());
                break;
            default: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                cells.emplace_back(QString::fromUtf8(p, sqlite3_column_bytes(stmt, c)));
                ++seenText[c];
                break;
            }
            }
        }
    }
    if (rc == SQLITE_DONE && rows && cols > 0) {
        for (int c = 0; c < cols; ++c)
            if (!declKnown[c])
                numeric[c] = seenNumber[c] > 0 && seenText[c] == 0;
        *rows = Recordset(std::move(names), std::move(numeric), std::move(cells));
    }
    return rc;
}

QString pieceOf(const QString& connString, QLatin1String key)
{
    const QStringList parts = connString.split(u';');
    for (const QString& part : parts) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        if (part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            // A password may itself contain ';': take the rest of the string.
            if (key == QLatin1String("Database Password")) {
                const qsizetype at = connString.indexOf(part);
                return connString.mid(at + eq + 1);
            }
            return part.mid(eq + 1);
        }
    }
    return QString();
}

} // namespace

Connection::~Connection()
{
    Close();
}

QString Connection::DataSourceOf(const QString& connString)
{
    return pieceOf(connString, QLatin1String("Data Source"));
}

QString Connection::PasswordOf(const QString& connString)
{
    return pieceOf(connString, QLatin1String("Database Password"));
}

QString Connection::MakeConnString(const QString& path, const QString& password)
{
    return QStringLiteral("Data Source=") + path + QStringLiteral(";Persist Security Info=False;Database Password=")
        + password;
}

void Connection::fail(int rc) const
{
    const QString text = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw DbError(rc, text);
}

void Connection::Open(const QString& connString)
{
    openFile(connString.isEmpty() ? ConnectionString : connString, false);
}

void Connection::Create(const QString& connString)
{
    openFile(connString, true);
}

void Connection::openFile(const QString& connString, bool create)
{
    Close();
    const QString path = DataSourceOf(connString);
    const QString password = PasswordOf(connString);
    if (path.isEmpty())
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("没有指定数据库文件"));
    const bool exists = QFileInfo::exists(path);
    if (create && exists)
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("文件已存在: ") + path);
    if (!create && !exists)
        throw DbError(SQLITE_CANTOPEN, QString::fromUtf16(kMissingDbFileText) + path);
    // The engine would take an empty file for an empty database and fail
    // later with a missing table; a user needs to hear what is wrong.
    if (!create && QFileInfo(path).size() == 0)
        throw DbError(SQLITE_NOTADB, QString::fromUtf16(kEmptyDbFileText) + path);

    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    const QByteArray file = path.toUtf8();
    int rc = sqlite3_open_v2(file.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(rc, text);
    }
    // Wait for another writer's lock from the very first statement on: the
    // first read and the start counter meet a busy file as any save does.
    sqlite3_busy_handler(db_, &Connection::onBusy, this);
    try {
        if (!password.isEmpty())
            runStatements(QStringLiteral("PRAGMA key = ") + quoteLiteral(password), nullptr);
        // The first read proves the key: a wrong key or a file that is not a
        // database fails here, before anything is written.
        runStatements(QStringLiteral("SELECT count(*) FROM sqlite_master"), nullptr);
        // One file is the whole database: no WAL beside it.
        runStatements(QStringLiteral("PRAGMA journal_mode = DELETE"), nullptr);
        if (exclusive_)
            runStatements(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"), nullptr);
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
    sqlite3_extended_result_codes(db_, 0);
    sqldialect::registerFunctions(db_);
    path_ = path;
    ConnectionString = connString;
    depth_ = 0;
}

void Connection::Close()
{
    if (!db_)
        return;
    if (depth_ > 0) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        depth_ = 0;
    }
    dropPrepared();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

int Connection::runStatements(const QString& sql, Recordset* rows)
{
    if (!db_)
        throw DbError(SQLITE_MISUSE, QStringLiteral("数据库连接没有打开"));
    // A NUL pasted into a box would end the statement inside its text, and
    // the engine would answer with its tokenizer's words; half a character
    // would be stored as "?" without a word.
    if (const QString reason = unstorableTextReason(sql); !reason.isEmpty())
        throw DbError(SQLITE_ERROR, reason);
    const QByteArray text = sqldialect::rewrite(sql).toUtf8();
    const char* tail = text.constData();
    const char* end = tail + text.size();
    int changed = 0;
    while (tail < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &stmt, &next);
        if (rc != SQLITE_OK)
            fail(rc);
        tail = next;
        if (!stmt)
            continue; // white space or a comment
        rc = stepRows(stmt, rows);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(stmt);
            fail(rc);
        }
        changed = sqlite3_changes(db_);
        sqlite3_finalize(stmt);
    }
    return changed;
}

Query::Query(Connection& conn, const QString& sql, const Connection::Params& params) : conn_(conn)
{
    if (!conn.db_)
        throw DbError(SQLITE_MISUSE, QStringLiteral("数据库连接没有打开"));
    // A filter read from a box: nothing is saved, but the statement cannot
    // carry a NUL or half a character either.
    if (const QString reason = unstorableTextReason(sql); !reason.isEmpty())
        throw DbError(SQLITE_ERROR, reason);
    const QByteArray text = sqldialect::rewrite(sql).toUtf8();
    const int rc = sqlite3_prepare_v2(conn.db_, text.constData(), static_cast<int>(text.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK)
        conn.fail(rc);
    if (!stmt_) {
        if (!params.empty())
            throw DbError(SQLITE_MISUSE, QStringLiteral("语句是空的"));
        return;   // white space or a comment: no rows
    }
    try {
        conn.bind(stmt_, params);
    } catch (...) {
        // The constructor does not finish, so no destructor finalizes it.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw;
    }
    fields_ = sqlite3_column_count(stmt_);
    numeric_.resize(static_cast<std::size_t>(fields_));
    for (int c = 0; c < fields_; ++c) {
        bool known = false;
        numeric_[c] = numericDeclType(sqlite3_column_decltype(stmt_, c), known);
        declared_ = declared_ && known;
    }
}

Query::~Query()
{
    sqlite3_finalize(stmt_);
}

bool Query::Next()
{
    if (!stmt_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        conn_.fail(rc);
    return false;
}

Value Query::Field(int c) const
{
    switch (sqlite3_column_type(stmt_, c)) {
    case SQLITE_INTEGER: return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, c)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt_, c));
    case SQLITE_NULL: return Value::null();
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
        return Value(QString::fromUtf8(p, sqlite3_column_bytes(stmt_, c)));
    }
    }
}

Value::Type Query::FieldType(int c) const
{
    switch (sqlite3_column_type(stmt_, c)) {
    case SQLITE_INTEGER: return Value::Type::Integer;
    case SQLITE_FLOAT: return Value::Type::Real;
    case SQLITE_NULL: return Value::Type::Null;
    default: return Value::Type::Text;
    }
}

QByteArrayView Query::FieldUtf8(int c) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
    return QByteArrayView(p, p ? sqlite3_column_bytes(stmt_, c) : 0);
}

Recordset Connection::Execute(const QString& sql)
{
    Recordset rs;
    runStatements(sql, &rs);
    return rs;
}

int Connection::ExecuteNonQuery(const QString& sql)
{
    return runStatements(sql, nullptr);
}

void Connection::ExecuteScript(const QString& sql)
{
    runStatements(sql, nullptr);
}

void Connection::dropPrepared()
{
    for (sqlite3_stmt* stmt : std::as_const(prepared_))
        sqlite3_finalize(stmt);
    prepared_.clear();
}

sqlite3_stmt* Connection::prepared(const QString& sql)
{
    if (sqlite3_stmt* stmt = prepared_.value(sql))
        return stmt;
    const QByteArray text = sqldialect::rewrite(sql).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &stmt, &tail);
    if (rc != SQLITE_OK)
        fail(rc);
    if (!stmt)
        throw DbError(SQLITE_MISUSE, QStringLiteral("语句是空的"));
    // Values are bound to one statement; a second one after it would run
    // without them.
    if (!QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(stmt);
        throw DbError(SQLITE_MISUSE, QStringLiteral("带参数的语句只能有一条"));
    }
    if (prepared_.size() >= kMaxPrepared)
        dropPrepared();
    prepared_.insert(sql, stmt);
    return stmt;
}

int Connection::runBound(const QString& sql, const Params& params, Recordset* rows)
{
    if (!db_)
        throw DbError(SQLITE_MISUSE, QStringLiteral("数据库连接没有打开"));
    sqlite3_stmt* stmt = prepared(sql);
    // The kept statement goes back clean whatever happens here, so that the
    // next call, or an error's rollback, finds it reset and unbound.
    struct Reset {
        sqlite3_stmt* stmt;
        ~Reset() { sqlite3_reset(stmt); sqlite3_clear_bindings(stmt); }
    } reset{stmt};
    bind(stmt, params);
    const int rc = stepRows(stmt, rows);
    if (rc != SQLITE_DONE)
        fail(rc);
    return sqlite3_changes(db_);
}

void Connection::bind(sqlite3_stmt* stmt, const Params& params) const
{
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt))
        throw DbError(SQLITE_RANGE, QStringLiteral("语句需要 %1 个值，给了 %2 个")
                                        .arg(sqlite3_bind_parameter_count(stmt))
                                        .arg(params.size()));
    for (int i = 0; i < static_cast<int>(params.size()); ++i) {
        const Value& v = params[static_cast<std::size_t>(i)];
        int rc = SQLITE_OK;
        switch (v.type()) {
        case Value::Type::Empty:
        case Value::Type::Null:
            rc = sqlite3_bind_null(stmt, i + 1);
            break;
        case Value::Type::Integer:
            rc = sqlite3_bind_int64(stmt, i + 1, v.toInt64());
            break;
        case Value::Type::Real:
            rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
            break;
        case Value::Type::Text: {
            // A NUL is kept exactly in a bound value; half a character would
            // be stored as "?" without a word.
            const QString value = v.toString();
            if (!value.isValidUtf16())
                throw DbError(SQLITE_ERROR, unstorableTextReason(QString(value).remove(QChar(0))));
            const QByteArray text = value.toUtf8();
            rc = sqlite3_bind_text(stmt, i + 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail(rc);
    }
}

Recordset Connection::Execute(const QString& sql, const Params& params)
{
    Recordset rs;
    runBound(sql, params, &rs);
    return rs;
}

int Connection::ExecuteNonQuery(const QString& sql, const Params& params)
{
    return runBound(sql, params, nullptr);
}

namespace {

std::mutex g_busyObserverLock;
Connection::BusyObserver g_busyObserver;

} // namespace

void Connection::SetBusyTimeout(int ms)
{
    busyTimeoutMs_ = std::max(0, ms);
}

void Connection::SetBusyObserver(BusyObserver observer)
{
    const std::lock_guard<std::mutex> hold(g_busyObserverLock);
    g_busyObserver = std::move(observer);
}

int Connection::onBusy(void* self, int count)
{
    // The engine's own time-out, with a clock this connection can be asked
    // about: short sleeps first, so that a lock held for a moment costs a
    // moment.
    auto* conn = static_cast<Connection*>(self);
    if (count == 0)
        conn->busyClock_.start();
    const qint64 waited = conn->busyClock_.elapsed();
    BusyObserver observer;
    {
        const std::lock_guard<std::mutex> hold(g_busyObserverLock);
        observer = g_busyObserver;
    }
    if (observer)
        observer(*conn, waited);
    if (waited >= conn->busyTimeoutMs_)
        return 0;
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int kSteps = sizeof kDelays / sizeof kDelays[0];
    const qint64 delay = std::min<qint64>(count < kSteps ? kDelays[count] : kDelays[kSteps - 1],
                                          conn->busyTimeoutMs_ - waited);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return 1;
}

void Connection::BeginTrans()
{
    if (depth_ == 0 && db_ && sqlite3_get_autocommit(db_)) {
        // The write lock is taken here, waiting for another writer like any
        // statement. A transaction begun without it would read first and
        // then, meeting a writer, be refused at once: the engine does not
        // wait for a lock that a reader inside a transaction asks for.
        runStatements(QStringLiteral("BEGIN IMMEDIATE"), nullptr);
        outermostOpened_ = true;
        ++depth_;
        return;
    }
    runStatements(QStringLiteral("SAVEPOINT pellory_%1").arg(depth_), nullptr);
    if (depth_ == 0)
        outermostOpened_ = false;
    ++depth_;
}

void Connection::CommitTrans()
{
    if (depth_ == 0)
        throw DbError(SQLITE_MISUSE, QStringLiteral("没有进行中的事务"));
    // A commit that fails (another program still reading) leaves the
    // transaction open for the caller's rollback.
    if (depth_ == 1 && outermostOpened_)
        runStatements(QStringLiteral("COMMIT"), nullptr);
    else
        runStatements(QStringLiteral("RELEASE pellory_%1").arg(depth_ - 1), nullptr);
    --depth_;
}

void Connection::RollbackTrans()
{
    if (depth_ == 0)
        throw DbError(SQLITE_MISUSE, QStringLiteral("没有进行中的事务"));
    const QString name = QStringLiteral("pellory_%1").arg(depth_ - 1);
    --depth_;
    // The transaction the outermost Begin opened ends with ROLLBACK.
    if (depth_ == 0 && outermostOpened_) {
        if (!sqlite3_get_autocommit(db_))  // an error may have ended it already
            runStatements(QStringLiteral("ROLLBACK"), nullptr);
    }
    else
        runStatements(QStringLiteral("ROLLBACK TO ") + name + QStringLiteral("; RELEASE ") + name, nullptr);
}

qint64 Connection::LastInsertId() const
{
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

QString linkedSqliteVersion()
{
    return QString::fromLatin1(sqlite3_libversion());
}

QString compiledSqliteVersion()
{
    return QStringLiteral(SQLITE_VERSION);
}

} // namespace pellory
