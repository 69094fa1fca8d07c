// The backup tool's repair on the 100,000-record ledger: a file whose
// records are all readable but whose check fails (a damaged index), a file
// whose records table lost its root (every row then comes from the pages),
// one that lost a leaf of records, and what a damaged file's repair is held
// to: the check of the intact file (at most twice its time), beside the
// floor any rebuild has, the engine's check and a keyed export.
#include "BenchLedger.h"
#include "backuptool/DbRepair.h"
#include "backuptool/KeyedFile.h"
#include "backuptool/PageSalvage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace pellory;
using namespace pellory::backuptool;

namespace {

struct RepairFixture {
    QTemporaryDir home;
    QString db;
    QByteArray intact;
    int pageSize = 0;
    int indexRoot = 0;
    int tableRoot = 0;
    int recordLeaf = 0;  // a leaf of records in the middle of the file

    static RepairFixture& get()
    {
        static RepairFixture f;
        return f;
    }

    RepairFixture()
    {
        bench::HundredThousandLedger& ledger = bench::HundredThousandLedger::get();
        ledger.base.attach(DbConnection);
        const auto scalar = [](const QString& sql) { return DbConnection.Execute(sql).at(0, 0).toString().toInt(); };
        pageSize = scalar(QStringLiteral("PRAGMA page_size"));
        indexRoot = scalar(QStringLiteral("select min(rootpage) from sqlite_master where type='index' and tbl_name='Tbl_InExData'"));
        tableRoot = scalar(QStringLiteral("select rootpage from sqlite_master where name='Tbl_InExData'"));
        DbConnection.Close();
        QFile f(ledger.base.path);
        f.open(QIODevice::ReadOnly);
        intact = f.readAll();
        setenv("PELLORY_HOME", home.path().toUtf8().constData(), 1);
        setenv("PELLORY_INSTANCE_SCOPE", "bench-repair", 1);
        db = home.path() + QStringLiteral("/Money.DLL");
        PageSalvage pages;
        if (pages.open(ledger.base.path, QByteArray(schema::kDbPassword)))
            for (int p = pages.pageCount() / 2; p > tableRoot && !recordLeaf; --p)
                if (pages.pageKind(p) == 0x0D)
                    recordLeaf = p;
    }

    // The intact file with 16 bytes turned over in the middle of page (none
    // for page 0).
    void damaged(int page) const
    {
        QByteArray bytes = intact;
        const qint64 at = qint64(page - 1) * pageSize + pageSize / 2;
        for (int i = 0; page > 0 && i < 16; ++i)
            bytes[at + i] = static_cast<char>(~bytes[at + i]);
        for (const QString& f : QDir(home.path()).entryList({QStringLiteral("Money.DLL*")}, QDir::Files))
            QFile::remove(home.path() + u'/' + f);
        QFile out(db);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
};

// Repairs the file damaged at page; `lost` records may be lost (counted).
void runRepair(benchmark::State& state, int page, qint64 lostAtMost = 0)
{
    RepairFixture& f = RepairFixture::get();
    for (auto _ : state) {
        state.PauseTiming();
        f.damaged(page);
        state.ResumeTiming();
        const RepairResult r = RepairDb(f.db, QDateTime::currentDateTime());
        if (r.kind != RepairResult::Repaired || r.lostUnknown() || r.totalLost() > lostAtMost) {
            state.SkipWithError("the repair did not keep every record it could read");
            break;
        }
    }
}

// The check of the intact file: every page's MAC and the engine's check.
void BM_Repair100k_IntactCheck(benchmark::State& state)
{
    RepairFixture& f = RepairFixture::get();
    f.damaged(0);
    for (auto _ : state) {
        if (RepairDb(f.db, QDateTime::currentDateTime()).kind != RepairResult::Intact) {
            state.SkipWithError("the intact file is not found intact");
            break;
        }
    }
}
BENCHMARK(BM_Repair100k_IntactCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Repair100k_DamagedLeaf(benchmark::State& state)
{
    runRepair(state, RepairFixture::get().recordLeaf, 100);
}
BENCHMARK(BM_Repair100k_DamagedLeaf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Repair100k_DamagedIndex(benchmark::State& state)
{
    runRepair(state, RepairFixture::get().indexRoot);
}
BENCHMARK(BM_Repair100k_DamagedIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Repair100k_LostTableRoot(benchmark::State& state)
{
    runRepair(state, RepairFixture::get().tableRoot);
}
BENCHMARK(BM_Repair100k_LostTableRoot)->Unit(benchmark::kMillisecond)->Iterations(3);

// What any repair costs at least: the check of the file and a keyed export
// of the whole of it (of the intact file, which both read through).
void BM_Repair100k_Floor(benchmark::State& state)
{
    RepairFixture& f = RepairFixture::get();
    for (auto _ : state) {
        state.PauseTiming();
        f.damaged(0);
        const QString out = f.home.path() + QStringLiteral("/export.db");
        QFile::remove(out);
        state.ResumeTiming();
        KeyedFile file;
        file.open(f.db, KeyedFile::Mode::Create);  // the export creates its file
        if (!file.integrityOk()) {
            state.SkipWithError("the intact file fails its check");
            break;
        }
        QString key = QString::fromLatin1(schema::kDbPassword);
        key.replace(u'\'', QStringLiteral("''"));
        if (!file.exec(QStringLiteral("ATTACH DATABASE '%1' AS bk KEY '%2'").arg(out, key))) {
            static std::string why;
            why = ("the attach failed: " + file.errorText()).toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        if (!file.exec(QStringLiteral("SELECT sqlcipher_export('bk')"))) {
            { static std::string why; why = ("the export failed: " + file.errorText()).toStdString(); state.SkipWithError(why.c_str()); }
            break;
        }
        file.exec(QStringLiteral("DETACH DATABASE bk"));
    }
}
BENCHMARK(BM_Repair100k_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return pellory::bench::RunConsoleBenchmarks(argc, argv);
}
