#pragma once
// The one connection to the password-protected database file.
//
// The connection string names the file and its password
// ("Data Source=<path>;Persist Security Info=False;Database Password=<password>"),
// so that the backup window can close and reopen with the same text. The
// password is the file's encryption key; it is the last piece and may itself
// hold ";".
#include "platform/DbError.h"
#include "platform/Recordset.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pellory {

class Connection {
public:
    // How long a statement waits for another connection's lock before it
    // fails with "database is locked".
    static constexpr int kBusyTimeoutMs = 5000;

    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Set before Open.
    QString ConnectionString;

    // Opens the file named by the connection string. The file must exist and
    // the password must be its key: otherwise DbError with the engine's number
    // and text, and nothing is written.
    void Open(const QString& connString = QString());
    // Makes a new, empty keyed database file (the delivered database tool and
    // the tests use it); refuses an existing file.
    void Create(const QString& connString);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    // Set before Open: the next Open takes an exclusive lock on the file.
    void SetExclusive(bool exclusive) { exclusive_ = exclusive; }
    // How long a statement of this connection waits for another's lock;
    // kBusyTimeoutMs unless set. Set before Open: opening reads the file.
    void SetBusyTimeout(int ms);
    int BusyTimeout() const { return busyTimeoutMs_; }

    // Called on the waiting thread each time a statement of any connection
    // finds the file locked by another and is about to wait for it (or to
    // give up, once waitedMs has reached its time-out). Lets a test let go
    // of a lock only once the other side is really waiting for it.
    using BusyObserver = std::function<void(const Connection& waiting, qint64 waitedMs)>;
    static void SetBusyObserver(BusyObserver observer);

    // Runs one or more statements; returns the rows of the last one.
    Recordset Execute(const QString& sql);
    // Runs statements that return no rows; returns the rows changed by the last.
    int ExecuteNonQuery(const QString& sql);
    // Runs a script of statements (schema files).
    void ExecuteScript(const QString& sql);

    // One statement whose values are bound to its "?" marks in order, so a
    // value is stored exactly as given, whatever quotes, dashes or NULs it
    // holds. The prepared statement is kept for the next call with the same
    // text until Close.
    using Params = std::vector<Value>;
    Recordset Execute(const QString& sql, const Params& params);
    int ExecuteNonQuery(const QString& sql, const Params& params);

    // Nested transactions: the outermost Begin starts one, the matching Commit
    // ends it; a Rollback undoes everything since its own Begin. The outermost
    // Begin takes the write lock at once, waiting for another writer as any
    // statement does.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int TransactionDepth() const { return depth_; }

    qint64 LastInsertId() const;
    QString FilePath() const { return path_; }

    // Connection-string pieces.
    static QString DataSourceOf(const QString& connString);
    static QString PasswordOf(const QString& connString);
    static QString MakeConnString(const QString& path, const QString& password);

    sqlite3* handle() const { return db_; }

private:
    friend class Query;
    void openFile(const QString& connString, bool create);
    [[noreturn]] void fail(int rc) const;
    int runStatements(const QString& sql, Recordset* rows);
    int runBound(const QString& sql, const Params& params, Recordset* rows);
    sqlite3_stmt* prepared(const QString& sql);
    void bind(sqlite3_stmt* stmt, const Params& params) const;
    void dropPrepared();
    static int onBusy(void* self, int count);

    // Prepared statements by their text; a few dozen distinct statements run
    // over and over, so the cache is emptied rather than ordered when full.
    static constexpr int kMaxPrepared = 128;
    QHash<QString, sqlite3_stmt*> prepared_;
    sqlite3* db_ = nullptr;
    QString path_;
    int depth_ = 0;
    bool outermostOpened_ = false;  // the outermost savepoint began the transaction
    bool exclusive_ = false;
    int busyTimeoutMs_ = kBusyTimeoutMs;
    QElapsedTimer busyClock_;  // since the current wait for a lock began
};

// One statement whose rows are read one at a time, for a reader that keeps
// them in a form of its own (a long list going into a grid) rather than as
// a Recordset beside it. Only the first statement of the text runs.
class Query {
public:
    // Prepares the statement with its values bound to its "?" marks in
    // order; DbError as Execute would raise it.
    Query(Connection& conn, const QString& sql, const Connection::Params& params = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    int FieldCount() const { return fields_; }
    // Whether every field has a declared type (a table's column), so that
    // IsNumericField is known before any row is read.
    bool TypesDeclared() const { return declared_; }
    // As Recordset::IsNumericField, by the declared type.
    bool IsNumericField(int field) const { return field >= 0 && field < fields_ && numeric_[field]; }

    // Steps to the next row; false after the last. DbError on failure.
    bool Next();
    // A field of the current row, as Recordset::at gives it.
    Value Field(int field) const;
    // The same field as the engine holds it, for a reader that copies a long
    // list into a form of its own without a string per field between: its
    // type, and a text's UTF-8 bytes (good until the next step).
    Value::Type FieldType(int field) const;
    QByteArrayView FieldUtf8(int field) const;

private:
    Connection& conn_;
    sqlite3_stmt* stmt_ = nullptr;
    int fields_ = 0;
    bool declared_ = true;
    std::vector<bool> numeric_;
};

// One user action that writes: every statement inside commits together at the
// end of the scope, or none of them stays when an error leaves the scope.
class Transaction {
public:
    explicit Transaction(Connection& conn) : conn_(conn) { conn_.BeginTrans(); }
    ~Transaction()
    {
        if (!done_) {
            try { conn_.RollbackTrans(); } catch (...) {}
        }
    }
    void commit() { conn_.CommitTrans(); done_ = true; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& conn_;
    bool done_ = false;
};

// The SQLite library actually linked (must be SQLCipher's, not the system one).
QString linkedSqliteVersion();
QString compiledSqliteVersion();

} // namespace pellory
