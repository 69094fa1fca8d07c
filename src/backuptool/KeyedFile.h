#pragma once
// A database file opened with the database key through the engine's own
// calls, for the backup tool's checks: read-only where a file must stay byte
// for byte as it is, errors as values instead of exceptions (a damaged file
// is an expected case here, not an accident).
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace pellory::backuptool {

class KeyedFile {
public:
    KeyedFile() = default;
    ~KeyedFile();
    KeyedFile(const KeyedFile&) = delete;
    KeyedFile& operator=(const KeyedFile&) = delete;

    enum class Mode { ReadOnly, ReadWrite, Create };
    // Opens the file and proves the key with a first read of the schema.
    // False, with the engine's number and text, when the file is missing, is
    // not a database, has another key, is damaged at its start or is held by
    // another program.
    bool open(const QString& path, Mode mode, int busyMs = 2000);
    void close();
    sqlite3* handle() const { return db_; }

    // Runs statements that return no rows.
    bool exec(const QString& sql);
    // The first column of every row as text; nullopt on an error.
    std::optional<QStringList> column(const QString& sql);
    // The whole-file check: true and "ok" when the engine finds nothing wrong.
    // A read that fails counts as damage. `quick` leaves out the comparison
    // of every index with its table (for a file just written from rows).
    bool integrityOk(QString* firstProblem = nullptr, bool quick = false);

    int errorNumber() const { return errorNumber_; }
    QString errorText() const { return errorText_; }

    // A name quoted for a statement.
    static QString quoted(const QString& name);

private:
    bool fail();

    sqlite3* db_ = nullptr;
    int errorNumber_ = 0;
    QString errorText_;
};

// One prepared statement, finalized with its owner.
class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    bool prepare(sqlite3* db, const QString& sql);
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace pellory::backuptool
