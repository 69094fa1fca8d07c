/*
 * Opens an encrypted SQLite database through the sqlite3 C API, sets its key and proves the key
 * with a first read of the schema. Failures are kept as the engine's error number and text instead
 * of being thrown. exec, column and integrityOk return false or nullopt while no handle is held,
 * so open must succeed first. Statement owns one prepared statement and finalizes it when it is
 * prepared again or destroyed.
 */
#include "backuptool/KeyedFile.h"

#include "core/Schema.h"

#include <QFile>
#include <sqlite3.h>

namespace pellory::backuptool {

KeyedFile::~KeyedFile()
{
    close();
}

// Doubles each double quote and wraps the result, so a"b becomes "a""b" and cannot end the
// identifier early.
QString KeyedFile::quoted(const QString& name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

bool KeyedFile::fail()
{
    // Without a handle there is no per-connection message, so the generic text for the cannot-open
    // code is used.
    errorNumber_ = db_ ? sqlite3_errcode(db_) : SQLITE_CANTOPEN;
    errorText_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(errorNumber_));
    return false;
}

bool KeyedFile::open(const QString& path, Mode mode, int busyMs)
{
    // Closing first lets one object be reopened; clearing the error fields keeps a success from
    // showing an earlier failure.
    close();
    errorNumber_ = 0;
    errorText_.clear();
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Mode::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    // Only Create may make a new file; the other modes report a missing path as cannot-open before
    // the engine is called.
    if (mode != Mode::Create && !QFile::exists(path)) {
        errorNumber_ = SQLITE_CANTOPEN;
        errorText_ = QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN));
        return false;
    }
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &db_, flags, nullptr) != SQLITE_OK) {
        fail();
        // sqlite3_open_v2 can leave a handle even when it fails, so close releases it after fail
        // has read its message.
        close();
        return false;
    }
    sqlite3_busy_timeout(db_, busyMs);
    QString key = QString::fromLatin1(schema::kDbPassword);
    // Doubling single quotes keeps the key inside the SQL string literal.
    key.replace(u'\'', QStringLiteral("''"));
    // A wrong key, a foreign file or a damaged first page shows at the first read.
    if (!exec(QStringLiteral("PRAGMA key = '") + key + u'\'')
        || !exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        // The failing statement's error is saved across close so the caller sees why the key or
        // first read failed.
        const int number = errorNumber_;
        const QString text = errorText_;
        close();
        errorNumber_ = number;
        errorText_ = text;
        return false;
    }
    return true;
}

void KeyedFile::close()
{
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool KeyedFile::exec(const QString& sql)
{
    if (!db_)
        return false;
    char* message = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_exec(db_, text.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is freed unread; fail takes the same error from the handle.
        sqlite3_free(message);
        return fail();
    }
    return true;
}

std::optional<QStringList> KeyedFile::column(const QString& sql)
{
    if (!db_)
        return std::nullopt;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        fail();
        return std::nullopt;
    }
    QStringList values;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // A NULL column becomes a null QString, and the byte count keeps embedded zero bytes.
        values << (p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt, 0)) : QString());
    }
    // Any end but SQLITE_DONE, such as a damaged page met mid-scan, discards the rows gathered so
    // far.
    if (rc != SQLITE_DONE) {
        fail();
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    sqlite3_finalize(stmt);
    return values;
}

bool KeyedFile::integrityOk(QString* firstProblem, bool quick)
{
    const std::optional<QStringList> rows =
        column(quick ? QStringLiteral("PRAGMA quick_check") : QStringLiteral("PRAGMA integrity_check"));
    if (!rows) {
        if (firstProblem)
            *firstProblem = errorText_;
        return false;
    }
    // A clean file gives exactly one "ok" row; otherwise each row names a problem, and only the
    // first is reported.
    if (rows->size() == 1 && rows->first() == QLatin1String("ok"))
        return true;
    if (firstProblem)
        *firstProblem = rows->value(0);
    return false;
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

bool Statement::prepare(sqlite3* db, const QString& sql)
{
    // Preparing again finalizes the previous statement first; sqlite3_finalize accepts null.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    const QByteArray text = sql.toUtf8();
    // On failure stmt_ stays null and the error is left on db.
    return sqlite3_prepare_v2(db, text.constData(), -1, &stmt_, nullptr) == SQLITE_OK;
}

} // namespace pellory::backuptool
