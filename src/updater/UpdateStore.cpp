/*
 * Reads the updater's settings from the pinfo and Para tables and applies an update list's
 * statements to the shared DbConnection. ApplyStatements works inside one Transaction, in a fixed
 * order: it confirms that the version row still holds fromVersion, installs an authorizer for the
 * list's statements only, runs them, writes the new version and commits. Every failure returns
 * before the commit, whether it is an early return or a caught DbError. The returned ApplyResult
 * names the item that failed, with 0 for the version steps.
 */
#include "updater/UpdateStore.h"

#include "core/ClsMainBase.h"
#include "core/Globals.h"
#include "updater/ModUpdate.h"

#include <sqlite3.h>

namespace pellory::UpdateStore {

namespace {

int denyOutsideData(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA: return SQLITE_DENY;
    default: return SQLITE_OK;
    }
}

// The guard over the list's statements, lifted on every way out.
class ListStatementGuard {
public:
    // Setting the authorizer replaces whatever callback the connection had, and lift clears it
    // rather than restoring a previous one.
    explicit ListStatementGuard(sqlite3* db) : db_(db) { sqlite3_set_authorizer(db_, &denyOutsideData, nullptr); }
    ~ListStatementGuard() { lift(); }
    void lift()
    {
        // Once lifted, db_ is null, so the destructor after an explicit lift does nothing. Copying
        // is deleted so two guards never share one handle.
        if (db_)
            sqlite3_set_authorizer(db_, nullptr, nullptr);
        db_ = nullptr;
    }
    ListStatementGuard(const ListStatementGuard&) = delete;
    ListStatementGuard& operator=(const ListStatementGuard&) = delete;

private:
    sqlite3* db_;
};

QString field(const QString& sql)
{
    // Each read uses a fresh ClsMainBase, and a missing value comes back as text through toString.
    ClsMainBase cls;
    return cls.GetFieldValue(sql).toString();
}

ApplyResult failed(int item, const QString& error)
{
    ApplyResult r;
    r.item = item;
    r.error = error;
    return r;
}

} // namespace

QString UpdateListBase()
{
    return field(QStringLiteral("Select pname from pinfo where pcode='WEBINI' "));
}

QString WebSite()
{
    return field(QStringLiteral("Select pname from pinfo where pcode='WEB'"));
}

QString InstalledVersion()
{
    return field(QStringLiteral("Select VersionNo from Para"));
}

ApplyResult ApplyStatements(const std::vector<StatementItem>& statements, const QString& version,
                            const QString& fromVersion)
{
    // Tracks the statement being run so the catch can report it. It goes back to 0 before the
    // version write, so errors there report 0.
    int item = 0;
    try {
        Transaction tx(DbConnection);
        // Rewriting the version row with itself takes the write lock at
        // once: a second run waits here until the first has committed, and
        // then finds the version changed.
        const int still = DbConnection.ExecuteNonQuery(
            QStringLiteral("Update para set VersionNo=VersionNo where trim(coalesce(VersionNo,''))=?"),
            {fromVersion.trimmed()});
        if (still != 1) {
            const QString now = InstalledVersion();
            // When no row matched, the installed version is read again. If it still equals
            // fromVersion, or several rows matched, the row count is the problem. Otherwise
            // another run changed the version first.
            if (still > 1 || now == fromVersion.trimmed())
                return failed(0, QStringLiteral("版本记录应有且只有一行，实有 %1 行").arg(still));
            return failed(0, QStringLiteral("数据库的版本已被另一次升级改为“%1”，本次的语句没有执行").arg(now));
        }
        {
            // The inner scope ends the guard before the version update and the commit, so those
            // run without the authorizer.
            ListStatementGuard guard(DbConnection.handle());
            for (const StatementItem& s : statements) {
                item = s.number;
                // Statements before a cut or empty one have already run, but returning here skips
                // the commit.
                if (s.cut)
                    return failed(item, QStringLiteral("语句过长，已被截断，没有执行"));
                if (s.sql.trimmed().isEmpty())
                    return failed(item, QStringLiteral("语句为空"));
                DbConnection.ExecuteNonQuery(s.sql);
            }
        }
        item = 0;
        const int changed =
            DbConnection.ExecuteNonQuery(QStringLiteral("Update para set VersionNo=?"), {Trim(version)});
        if (changed != 1)
            return failed(0, QStringLiteral("版本记录应有且只有一行，实有 %1 行").arg(changed));
        // The commit is reached only after every statement ran and exactly one Para row took the
        // new version.
        tx.commit();
        ApplyResult ok;
        ok.ok = true;
        return ok;
    } catch (const DbError& e) {
        return failed(item, ModUpdate::FailureText(e));
    }
}

} // namespace pellory::UpdateStore
