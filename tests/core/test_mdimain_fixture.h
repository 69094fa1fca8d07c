#pragma once
// A loaded main window over a fresh delivered database, with nobody signed
// in, message boxes answered from a script, and launches and the program's
// end recorded instead of done.
#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/FrmLoginFrame.h"
#include "core/Globals.h"
#include "core/MDIMain.h"
#include "core/ModMain.h"
#include "platform/WindowLifetime.h"
#include "support/InstanceScope.h"
#include "support/RecordingLauncher.h"
#include "support/ScriptedMessages.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pellory::test {

inline void flushDeletes()
{
    // Windows closed inside a modal window wait for the test to come back.
    ReleaseHeldWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs act once a modal window of type W is up (failing the test when none
// comes within the deadline), while start() shows it and waits for it.
template <class W>
bool whileModal(const std::function<void()>& start, const std::function<void(W*)>& act)
{
    bool seen = false;
    QDeadlineTimer deadline(10000);
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            poll.stop();
            seen = true;
            act(w);
        } else if (deadline.hasExpired()) {
            poll.stop();
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        }
    });
    poll.start();
    start();
    return seen;
}

class MainWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        isolateInstances();
        appDir = env->root() + QStringLiteral("/app");
        QDir().mkpath(appDir + QStringLiteral("/IMG"));
        qputenv("PELLORY_APPDIR", appDir.toUtf8());
        signOut();
        main = &MDIMain::instance();
        main->EndProgram = [this] { ++ended; };
        main->show();
    }
    void TearDown() override
    {
        MDIMain::unload();
        flushDeletes();
        signOut();
        qunsetenv("PELLORY_APPDIR");
        DbTest::TearDown();
    }

    static void signOut()
    {
        MainCls().PubLoginID(QString());
        MainCls().PubLoginGroupID(Value(QString()));
        MainCls().PubLoginName(QString());
        LoginUserID.clear();
    }

    // A user of the given group ("" for a Null group) and status.
    void addUser(const QString& id, const QString& password, const QString& group, const QString& status = QString(),
                 const QString& name = QStringLiteral("某人"))
    {
        const QString groupSql = group.isEmpty() ? QStringLiteral("Null") : u'\'' + group + u'\'';
        const QString statusSql = status.isEmpty() ? QStringLiteral("Null") : u'\'' + status + u'\'';
        env->exec(QStringLiteral("insert into IUser (USERID,USERNAME,PSWORD,GROUPID,RecStatus) values ('%1','%2','%3',%4,%5)")
                      .arg(ModMain::FixSqlQuote(id), ModMain::FixSqlQuote(name),
                           ModMain::FixSqlQuote(ModMain::EncodePassword(password)), groupSql, statusSql));
    }

    // Signs in through the sign-in window as typed into its boxes.
    void signIn(const QString& id, const QString& password)
    {
        FrmLoginFrame login(*main);
        login.txtLoginID->setText(id);
        login.txtLoginPwd->setText(password);
        login.CmdOk_Click();
    }

    // The menu item of that name.
    QAction* item(const char* name) const { return main->findChild<QAction*>(QLatin1String(name)); }
    // The windows of class W open in the client area, in its order.
    template <class W>
    QList<W*> windowsOf() const
    {
        QList<W*> found;
        for (QMdiSubWindow* sub : main->mdiArea->subWindowList())
            if (auto* w = qobject_cast<W*>(sub->widget()))
                found << w;
        return found;
    }
    template <class W>
    int open() const
    {
        return static_cast<int>(windowsOf<W>().size());
    }

    // Gives every item that opens nothing yet an opener that counts.
    void wireEverything()
    {
        for (QAction* a : main->findChildren<QAction*>())
            if (!a->isSeparator() && !a->objectName().isEmpty() && !main->IsWired(a))
                main->Wire(a, [this, a](MDIMain&) { opened.push_back(a->objectName()); });
    }

    QString appDir;
    ScriptedMessages boxes;
    RecordingLauncher launched;
    MDIMain* main = nullptr;
    int ended = 0;
    std::vector<QString> opened;
};

} // namespace pellory::test
