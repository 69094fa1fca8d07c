// Start-up of the main program on a delivered database: the single-instance
// check, the system folder, the connection, the web address and the start
// counter (the splash window is not part of it).
#include "core/Globals.h"
#include "core/ModMain.h"
#include "core/Schema.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace pellory;

namespace {

// A box during the benchmark means start-up failed; there is nobody to answer.
class FailingMessages : public MessageService {
public:
    int show(const QString& text, int, const QString&) override
    {
        lastText = text;
        return mb::OK;
    }
    QString lastText;
};

struct DeliveredInstall {
    QTemporaryDir dir;
    DeliveredInstall()
    {
        const QByteArray root = dir.path().toUtf8();
        setenv("PELLORY_HOME", (root + "/win").constData(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
        setenv("PELLORY_INSTANCE_SCOPE",
               ("bench-" + QByteArray::number(QCoreApplication::applicationPid())).constData(), 1);
        schema::createDatabase(ModMain::DbFilePathFor(paths::systemDir()));
    }
};

void BM_StartupMain(benchmark::State& state)
{
    static DeliveredInstall install;
    FailingMessages boxes;
    MessageService* previous = setMessageService(&boxes);
    for (auto _ : state) {
        const ModMain::StartResult result = ModMain::Main({.showSplash = false});
        state.PauseTiming();
        if (result != ModMain::StartResult::Running) {
            state.SkipWithError(("start-up failed: " + boxes.lastText).toStdString().c_str());
            break;
        }
        DbConnection.Close();
        ModMain::EndInstance();
        state.ResumeTiming();
    }
    setMessageService(previous);
}
BENCHMARK(BM_StartupMain)->Unit(benchmark::kMillisecond);

} // namespace
