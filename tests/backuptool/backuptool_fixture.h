#pragma once
// A database of the real schema with enough rows that its larger tables
// span many pages, and the means to damage single pages of it. The file is
// encrypted page by page, so a few bytes changed inside a page make exactly
// that page unreadable; pages are found by the page size and the page
// numbers the schema records.
#include "backuptool/FrmMain.h"
#include "core/Globals.h"
#include "core/Schema.h"
#include "platform/MessageBox.h"
#include "support/FileBytes.h"
#include "support/InstanceScope.h"
#include "support/ScriptedMessages.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pellory::test {

// Changes bytes in the middle of page (1-based) of a closed database file.
inline void damageFilePage(const QString& path, int page, int pageSize)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 at = qint64(page - 1) * pageSize + pageSize / 2;
    ASSERT_TRUE(f.seek(at));
    QByteArray b = f.read(16);
    for (char& c : b)
        c = static_cast<char>(~c);
    ASSERT_TRUE(f.seek(at));
    f.write(b);
}

class BackupToolTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        isolateInstances();
    }

    // Fills Tbl_InExData (rows spanning many pages, four indexes) and PNote.
    // Returns the first and last page the Tbl_InExData rows and indexes took.
    std::pair<int, int> fill(int records = 1500)
    {
        const int before = env->scalar(QStringLiteral("PRAGMA page_count")).toInt();
        Transaction tx(db());
        for (int i = 1; i <= records; ++i)
            db().ExecuteNonQuery(
                QStringLiteral("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,"
                               "RecStatus,UserID) values (%1,'9001',%2,1,'2026-01-%3','记录 %1 的摘要，写得长一些以占满页面',"
                               "'','ADMIN')")
                    .arg(i)
                    .arg(i * 1.5)
                    .arg(1 + i % 28, 2, 10, QChar(u'0')));
        tx.commit();
        const int after = env->scalar(QStringLiteral("PRAGMA page_count")).toInt();
        return {before + 1, after};
    }

    int pageSize() { return env->scalar(QStringLiteral("PRAGMA page_size")).toInt(); }
    int rootPage(const QString& name)
    {
        return env->scalar(QStringLiteral("select rootpage from sqlite_master where name='%1'").arg(name)).toInt();
    }
    QString count(const QString& table) { return env->scalar(QStringLiteral("select count(*) from ") + table); }

    static void damagePage(const QString& path, int page, int pageSize) { damageFilePage(path, page, pageSize); }

    // The first page in [first, last] whose damage makes what(…) hold when
    // the file is opened afterwards; the file is damaged at that page.
    int damageFirstPageWhere(int first, int last, const std::function<bool(Connection&)>& what)
    {
        const QString path = env->dbPath();
        const int size = pageSize();
        DbConnection.Close();
        const QByteArray intact = readAll(path);
        for (int page = first; page <= last; ++page) {
            damagePage(path, page, size);
            Connection c;
            bool hit = false;
            try {
                c.Open(env->connString());
                hit = what(c);
            } catch (const DbError&) {
                hit = false;
            }
            c.Close();
            if (hit)
                return page;
            writeAll(path, intact);
        }
        ADD_FAILURE() << "no page in the range shows the damage wanted";
        return 0;
    }

    ScriptedMessages boxes;
};

// Whether a statement fails on c.
inline bool fails(Connection& c, const QString& sql)
{
    try {
        c.Execute(sql);
        return false;
    } catch (const DbError&) {
        return true;
    }
}

// The backup tool's window as a user meets it: the main program closed, a
// removable drive's folder to back up to, and a busy file waited on briefly.
class ToolWindowTest : public BackupToolTest {
protected:
    void SetUp() override
    {
        BackupToolTest::SetUp();
        setAppTitle(QStringLiteral("Trobisk"));
        folder = env->root() + QStringLiteral("/usb");
        QDir().mkpath(folder);
        DbConnection.Close();  // the tool runs while the main program is closed
        window = std::make_unique<backuptool::FrmMain>();
        window->BusyWaitMs = 300;
    }
    void TearDown() override
    {
        window.reset();
        setAppTitle(QString());
        BackupToolTest::TearDown();
    }

    QString folder;
    std::unique_ptr<backuptool::FrmMain> window;
};

} // namespace pellory::test
