// The check and repair of the database file: an intact file is left alone,
// a damaged one is rebuilt beside itself keeping every row that can be read,
// and a file that cannot be opened is left as it is.
#include "backuptool/DbRepair.h"
#include "backuptool/PageSalvage.h"
#include "backuptool_fixture.h"
#include "platform/WindowFinder.h"

#include <QDir>

using namespace pellory;
using namespace pellory::backuptool;
using namespace pellory::test;

namespace {

const QDateTime kWhen(QDate(2026, 5, 6), QTime(7, 8, 9));

class RepairTest : public BackupToolTest {
protected:
    QStringList filesBeside() { return QDir(env->systemDir()).entryList(QDir::Files, QDir::Name); }
    const TableRows* rowsOf(const RepairResult& r, const QString& table)
    {
        for (const TableRows& t : r.tables)
            if (t.table == table)
                return &t;
        return nullptr;
    }
    QString damagedName() const { return QStringLiteral("Money.DLL.damaged-20260506070809"); }
};

TEST_F(RepairTest, AnIntactFileIsReportedAndNotWritten)
{
    fill(50);
    DbConnection.Close();
    const QByteArray before = readAll(env->dbPath());
    const RepairResult r = RepairDb(env->dbPath(), kWhen);
    EXPECT_EQ(r.kind, RepairResult::Intact);
    EXPECT_EQ(RepairMessage(r), QStringLiteral("修复成功！"));
    EXPECT_EQ(readAll(env->dbPath()), before);
    EXPECT_EQ(filesBeside(), QStringList{QStringLiteral("Money.DLL")});
}

TEST_F(RepairTest, ADamagedIndexPageIsRebuiltWithNothingLost)
{
    const auto [first, last] = fill();
    const QString records = count(QStringLiteral("Tbl_InExData"));
    const QString users = count(QStringLiteral("IUser"));
    // A page whose loss leaves every row readable but fails the check: an
    // index page.
    const int page = damageFirstPageWhere(first, last, [](Connection& c) {
        return !fails(c, QStringLiteral("select sum(length(Abstract)) from Tbl_InExData not indexed"))
            && c.Execute(QStringLiteral("PRAGMA integrity_check")).at(0, 0).toString() != QLatin1String("ok");
    });
    ASSERT_GT(page, 0);
    const QByteArray damaged = readAll(env->dbPath());

    const RepairResult r = RepairDb(env->dbPath(), kWhen);
    ASSERT_EQ(r.kind, RepairResult::Repaired) << r.detail.toStdString();
    EXPECT_EQ(r.totalLost(), 0);
    EXPECT_FALSE(r.lostUnknown());
    EXPECT_TRUE(RepairMessage(r).startsWith(QStringLiteral("修复成功！")));
    EXPECT_TRUE(RepairMessage(r).contains(QStringLiteral("没有丢失数据。")));
    EXPECT_TRUE(RepairMessage(r).contains(damagedName()));

    // The damaged file is kept as it was; no work file is left.
    EXPECT_EQ(filesBeside(), (QStringList{QStringLiteral("Money.DLL"), damagedName()}));
    EXPECT_EQ(readAll(env->systemDir() + u'/' + damagedName()), damaged);

    DbConnection.Open(env->connString());
    EXPECT_EQ(env->scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(count(QStringLiteral("Tbl_InExData")), records);
    EXPECT_EQ(count(QStringLiteral("IUser")), users);
    // The indexes and views are there again and answer.
    EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and name like 'ix_inex%'")),
              QStringLiteral("5"));
    EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from Tbl_InExData indexed by ix_inex_user_date "
                                         "where UserID='ADMIN' and OcurrDate>='2026-01-01'")),
              records);
    EXPECT_NO_THROW(db().Execute(QStringLiteral("select * from InExData")));
}

TEST_F(RepairTest, ADamagedTablePageLosesOnlyItsRows)
{
    const auto [first, last] = fill();
    const QString users = count(QStringLiteral("IUser"));
    const QString codes = count(QStringLiteral("act"));
    // A page of the rows themselves, away from the table's root.
    const int root = rootPage(QStringLiteral("Tbl_InExData"));
    const int page = damageFirstPageWhere(first + (last - first) / 3, last, [](Connection& c) {
        return fails(c, QStringLiteral("select sum(length(Abstract)) from Tbl_InExData not indexed"))
            && !fails(c, QStringLiteral("select max(ID) from Tbl_InExData"));
    });
    ASSERT_GT(page, 0);
    ASSERT_NE(page, root);

    const RepairResult r = RepairDb(env->dbPath(), kWhen);
    ASSERT_EQ(r.kind, RepairResult::Repaired) << r.detail.toStdString();
    const TableRows* inex = rowsOf(r, QStringLiteral("Tbl_InExData"));
    ASSERT_NE(inex, nullptr);
    // One leaf of rows is gone, every other row is kept, and the count of
    // the loss comes from an intact index.
    EXPECT_GT(inex->lost, 0);
    EXPECT_LT(inex->lost, 100);
    EXPECT_EQ(inex->kept + inex->lost, 1500);
    const TableRows* iuser = rowsOf(r, QStringLiteral("IUser"));
    ASSERT_NE(iuser, nullptr);
    EXPECT_EQ(iuser->lost, 0);
    EXPECT_TRUE(RepairMessage(r).contains(QStringLiteral("Tbl_InExData：丢失 %1 行").arg(inex->lost)))
        << RepairMessage(r).toStdString();

    DbConnection.Open(env->connString());
    EXPECT_EQ(env->scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(count(QStringLiteral("Tbl_InExData")).toLongLong(), inex->kept);
    EXPECT_EQ(count(QStringLiteral("IUser")), users);
    EXPECT_EQ(count(QStringLiteral("act")), codes);
    // Rows on both sides of the lost range survive.
    EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from Tbl_InExData where ID in (1,1500)")), QStringLiteral("2"));
    EXPECT_TRUE(QFile::exists(env->systemDir() + u'/' + damagedName()));
}

// A table whose root is lost still has every row on its intact leaves: the
// rows are read from the pages themselves. A table without an index cannot
// say how many rows a lost leaf held, and the headline says data was lost.
TEST_F(RepairTest, ALostRootKeepsTheLeavesAndAnUncountableLossIsReported)
{
    fill();
    {
        Transaction tx(db());
        for (int i = 0; i < 300; ++i)
            db().ExecuteNonQuery(QStringLiteral("insert into PNote (NoteDate,Remark) values ('2026-01-01','%1')")
                                     .arg(QString(200, QChar(u'a' + i % 26))));
        tx.commit();
    }
    const int size = pageSize();
    const int inexRoot = rootPage(QStringLiteral("Tbl_InExData"));
    const int noteRoot = rootPage(QStringLiteral("PNote"));
    const int lastPage = env->scalar(QStringLiteral("PRAGMA page_count")).toInt();
    const QString users = count(QStringLiteral("IUser"));
    const QString inexSum = env->scalar(QStringLiteral("select sum(OcurrAmount*100) || '/' || sum(length(Abstract)) "
                                                       "|| '/' || sum(ID) from Tbl_InExData"));
    DbConnection.Close();
    damagePage(env->dbPath(), inexRoot, size);
    // The PNote rows were written last: the file's last page is one of them.
    ASSERT_NE(lastPage, noteRoot);
    damagePage(env->dbPath(), lastPage, size);

    const RepairResult r = RepairDb(env->dbPath(), kWhen);
    ASSERT_EQ(r.kind, RepairResult::Repaired) << r.detail.toStdString();
    const TableRows* inex = rowsOf(r, QStringLiteral("Tbl_InExData"));
    const TableRows* notes = rowsOf(r, QStringLiteral("PNote"));
    ASSERT_TRUE(inex && notes);
    EXPECT_EQ(inex->kept, 1500);
    EXPECT_EQ(inex->lost, 0);
    EXPECT_GT(notes->kept, 250);
    EXPECT_LT(notes->kept, 300);
    EXPECT_EQ(notes->lost, -1);
    EXPECT_TRUE(r.lostUnknown());
    const QString text = RepairMessage(r);
    EXPECT_TRUE(text.startsWith(QStringLiteral("修复完成，但有数据无法读取而丢失：\nPNote：部分数据无法读取（丢失行数不明），保留 %1 行")
                                    .arg(notes->kept)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("修复成功"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Tbl_InExData"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("建议用备份文件恢复数据。")));

    DbConnection.Open(env->connString());
    EXPECT_EQ(env->scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(count(QStringLiteral("IUser")), users);
    EXPECT_EQ(count(QStringLiteral("PNote")).toLongLong(), notes->kept);
    // Every salvaged row holds exactly what it held.
    EXPECT_EQ(env->scalar(QStringLiteral("select sum(OcurrAmount*100) || '/' || sum(length(Abstract)) "
                                         "|| '/' || sum(ID) from Tbl_InExData")),
              inexSum);
    // The counter of the numbered notes does not go back below the lost rows.
    EXPECT_EQ(env->scalar(QStringLiteral("select seq from sqlite_sequence where name='PNote'")), QStringLiteral("300"));
}

// An inner page of the records' tree lost: the leaves below it are read
// from the pages, and no record is lost.
TEST_F(RepairTest, ALostInnerPageLosesNothing)
{
    const auto [first, last] = fill();
    const int root = rootPage(QStringLiteral("Tbl_InExData"));
    const QString sums = env->scalar(QStringLiteral("select sum(OcurrAmount*100) || '/' || sum(ID) from Tbl_InExData"));
    const int size = pageSize();
    DbConnection.Close();
    // The records' tree has inner pages below its root: the first of them.
    int page = 0;
    {
        PageSalvage pages;
        ASSERT_TRUE(pages.open(env->dbPath(), QByteArray(schema::kDbPassword)));
        ASSERT_EQ(pages.pageKind(root), 0x05);
        for (int p = first; p <= last && !page; ++p)
            if (p != root && pages.pageKind(p) == 0x05)
                page = p;
    }
    ASSERT_GT(page, 0);
    damagePage(env->dbPath(), page, size);
    {
        // The rows below it are out of the engine's reach.
        Connection c;
        c.Open(env->connString());
        EXPECT_TRUE(fails(c, QStringLiteral("select sum(length(Abstract)) from Tbl_InExData not indexed")));
    }

    const RepairResult r = RepairDb(env->dbPath(), kWhen);
    ASSERT_EQ(r.kind, RepairResult::Repaired) << r.detail.toStdString();
    const TableRows* inex = rowsOf(r, QStringLiteral("Tbl_InExData"));
    ASSERT_NE(inex, nullptr);
    EXPECT_EQ(inex->kept, 1500);
    EXPECT_EQ(r.totalLost(), 0);
    EXPECT_TRUE(RepairMessage(r).startsWith(QStringLiteral("修复成功！"))) << RepairMessage(r).toStdString();
    DbConnection.Open(env->connString());
    EXPECT_EQ(env->scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(env->scalar(QStringLiteral("select sum(OcurrAmount*100) || '/' || sum(ID) from Tbl_InExData")), sums);
}

// A long note runs on into overflow pages. When one of them is damaged the
// engine hands the note out with that part zeroed before it notices, or
// without ever noticing when nothing is read after it: such a note is lost
// and counted, never kept with a changed text.
TEST_F(RepairTest, ARowWhoseOverflowPageIsDamagedIsLostNotChanged)
{
    fill(50);
    const auto remark = [](qint64 sno) { return QString::number(sno) + QString(1200, QChar(char16_t(u'a' + sno % 26))); };
    {
        Transaction tx(db());
        for (int sno = 1; sno <= 300; ++sno)
            db().ExecuteNonQuery(QStringLiteral("insert into PNote (Sno,NoteDate,Remark) values (?,'2026-05-06',?)"),
                                 {qint64(sno), remark(sno)});
        tx.commit();
    }
    const int size = pageSize();
    const int pages = env->scalar(QStringLiteral("PRAGMA page_count")).toInt();
    DbConnection.Close();
    const QByteArray intact = readAll(env->dbPath());
    // An overflow page well inside the notes, and the last page written: the
    // end of the last note, after which the copy reads nothing more.
    int inside = 0;
    {
        PageSalvage salvage;
        ASSERT_TRUE(salvage.open(env->dbPath(), QByteArray(schema::kDbPassword)));
        for (int p = pages / 2 + pages / 4; p > 0 && !inside; --p) {
            // Every page of the intact file reads: one of no tree kind is
            // an overflow page (its first byte the top of the next page's
            // number).
            const int kind = salvage.pageKind(p);
            if (kind != 0x0D && kind != 0x05 && kind != 0x0A && kind != 0x02)
                inside = p;
        }
        ASSERT_GT(inside, 0);
        const int kind = salvage.pageKind(pages);
        ASSERT_TRUE(kind != 0x0D && kind != 0x05 && kind != 0x0A && kind != 0x02) << kind;
    }

    for (const int page : {inside, pages}) {
        SCOPED_TRACE(page == pages ? "the last note's end" : "inside the notes");
        DbConnection.Close();
        QFile::remove(env->systemDir() + u'/' + damagedName());
        writeAll(env->dbPath(), intact);
        damagePage(env->dbPath(), page, size);

        const RepairResult r = RepairDb(env->dbPath(), kWhen);
        ASSERT_EQ(r.kind, RepairResult::Repaired) << r.detail.toStdString();
        const TableRows* notes = rowsOf(r, QStringLiteral("PNote"));
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->lost, 1);
        EXPECT_EQ(notes->kept, 299);
        EXPECT_FALSE(RepairMessage(r).startsWith(QStringLiteral("修复成功！"))) << RepairMessage(r).toStdString();

        DbConnection.Open(env->connString());
        EXPECT_EQ(env->scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // Every note kept is the one written.
        const Recordset kept = db().Execute(QStringLiteral("select Sno, Remark from PNote order by Sno"));
        EXPECT_EQ(kept.RecordCount(), 299);
        for (int i = 0; i < kept.RecordCount(); ++i)
            EXPECT_EQ(kept.at(i, 1).toString(), remark(kept.at(i, 0).toInt64())) << kept.at(i, 0).toInt64();
    }
}

TEST_F(RepairTest, AMissingFileIsReported)
{
    DbConnection.Close();
    QFile::remove(env->dbPath());
    const RepairResult r = RepairDb(env->dbPath(), kWhen);
    EXPECT_EQ(r.kind, RepairResult::Missing);
    EXPECT_EQ(RepairMessage(r), QStringLiteral("找不到数据文件！"));
    EXPECT_TRUE(filesBeside().isEmpty());
}

TEST_F(RepairTest, ADamagedFileIsNotReplacedWhileTheMainProgramRuns)
{
    const auto [first, last] = fill();
    damageFirstPageWhere(first, last, [](Connection& c) {
        return c.Execute(QStringLiteral("PRAGMA integrity_check")).at(0, 0).toString() != QLatin1String("ok");
    });
    const QByteArray damaged = readAll(env->dbPath());
    windows::InstanceLock running(QStringLiteral("Ledvorn"));
    ASSERT_TRUE(running.tryLock());
    const RepairResult r = RepairDb(env->dbPath(), kWhen);
    EXPECT_EQ(r.kind, RepairResult::ProgramRunning);
    EXPECT_EQ(RepairMessage(r), QStringLiteral("请先关闭Pellory！"));
    EXPECT_EQ(readAll(env->dbPath()), damaged);
    EXPECT_EQ(filesBeside(), QStringList{QStringLiteral("Money.DLL")});
}

} // namespace
