// Test entry: headless Qt, and a private home so that no test reads or writes
// the real user's settings, data or database.
#include "platform/TextBoxGuard.h"
#include "platform/WindowLifetime.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    const QByteArray h = home.path().toUtf8();
    setenv("HOME", h.constData(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (h + "/data").constData(), 1);
    setenv("PELLORY_HOME", (h + "/pellory").constData(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // As in the programs, except that the tests drive the windows from
    // outside any event loop.
    pellory::InstallTextBoxGuards(&app);
    pellory::InstallWindowLifetimeGate(&app, 0);
    return RUN_ALL_TESTS();
}
