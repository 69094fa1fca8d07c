#pragma once
// A world for one update run: a database from the real schema, an
// application folder of its own, and an HTTP server on 127.0.0.1 that serves
// the update list and its files. The window under test asks its questions
// through the message double, which also notes the mouse pointer each box
// was shown under.
#include "core/Globals.h"
#include "support/ScriptedMessages.h"
#include "support/TestEnv.h"
#include "support/TestHttpServer.h"
#include "updater/FrmMain.h"
#include "updater/ModUpdate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace pellory::test {

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

class CursorNotingMessages : public ScriptedMessages {
public:
    int show(const QString& text, int style, const QString& title) override
    {
        busyAtBox.push_back(QApplication::overrideCursor() != nullptr);
        return ScriptedMessages::show(text, style, title);
    }
    std::vector<bool> busyAtBox;
};

class UpdateRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env = std::make_unique<TestEnv>();
        ASSERT_TRUE(server.listening());
        appDir = env->root() + QStringLiteral("/app");
        QDir().mkpath(appDir + QStringLiteral("/Update"));
        setenv("PELLORY_APPDIR", appDir.toUtf8().constData(), 1);
        // Nothing between the test and its own server.
        unsetenv("http_proxy");
        unsetenv("HTTP_PROXY");
        unsetenv("https_proxy");
        unsetenv("all_proxy");
        env->exec(QStringLiteral("update pinfo set pname='%1' where pcode='WEBINI'").arg(server.url(QStringLiteral("upd/")).toString()));
        env->exec(QStringLiteral("update pinfo set pname='https://pellory.example/' where pcode='WEB'"));
    }
    void TearDown() override
    {
        window.reset();
        unsetenv("PELLORY_APPDIR");
        env.reset();
    }

    QString sys() const { return env->systemDir(); }
    QString win() const { return env->root() + QStringLiteral("/win"); }
    QString fileUrl(const QString& name) const { return server.url(QStringLiteral("files/") + name).toString(); }
    void serveList(const QByteArray& text) { server.set(QStringLiteral("upd/uplist.ini"), text); }
    void serveFile(const QString& name, const QByteArray& body) { server.set(QStringLiteral("files/") + name, body); }
    QString version() { return env->scalar(QStringLiteral("select VersionNo from Para")); }

    FrmMain& openWindow()
    {
        window = std::make_unique<FrmMain>();
        window->DownloadTimeoutMs = 3000;
        return *window;
    }
    FrmMain::RunResult runUpdate()
    {
        if (!window)
            openWindow();
        return window->BtnUpdate_Click();
    }

    std::unique_ptr<TestEnv> env;
    TestHttpServer server;
    CursorNotingMessages boxes;
    QString appDir;
    std::unique_ptr<FrmMain> window;
};

} // namespace pellory::test
