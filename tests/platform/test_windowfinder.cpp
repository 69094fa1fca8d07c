// Finding a top-level window by class and caption across processes, and the
// single-instance lock.
#include "platform/WindowFinder.h"
#include "support/InstanceScope.h"
#include "support/OffThread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <gtest/gtest.h>

using namespace pellory;
using namespace pellory::windows;

namespace {

// Captions must match exactly, including the full-width brackets.
const QString kClass = QStringLiteral("ThunderRT6MDIForm");
const QString kCaption = QStringLiteral("Pellory【Version 1.0.0】");

class WindowFinderTest : public ::testing::Test {
protected:
    // Runs before every test. NamesArePerUserAndScope shows that it resets serverName to its
    // starting value after PELLORY_INSTANCE_SCOPE is changed.
    void SetUp() override { test::isolateInstances(); }
    bool find(const QString& cls, const QString& caption)
    {
        // 2000 is passed to FindWindow as its wait argument. BringWindowToFront below gets the
        // same value.
        return test::runOffThread([=] { return FindWindow(cls, caption, 2000); });
    }
    bool bringToFront(const QString& cls, const QString& caption)
    {
        return test::runOffThread([=] { return BringWindowToFront(cls, caption, 2000); });
    }
};

// Only the exact class with the exact current caption is found. A trailing space, another version,
// an empty caption or another class all miss.
TEST_F(WindowFinderTest, FindsAWindowByClassAndExactCaption)
{
    QWidget window;
    window.setWindowTitle(kCaption);
    auto* beacon = new WindowBeacon(&window, kClass);
    ASSERT_TRUE(beacon->isServing());

    const struct {
        QString cls, caption;
        bool found;
    } cases[] = {
        {kClass, kCaption, true},
        {kClass, QStringLiteral("Pellory【Version 0.9.0】"), false},
        {kClass, QString(), false},
        {kClass, kCaption + u' ', false},
        {QStringLiteral("OtherClass"), kCaption, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find(c.cls, c.caption), c.found) << c.cls.toStdString() << " / " << c.caption.toStdString();

    // The caption is the window's current one, not the one it had when it
    // began to serve.
    window.setWindowTitle(QStringLiteral("renamed"));
    EXPECT_FALSE(find(kClass, kCaption));
    EXPECT_TRUE(find(kClass, QStringLiteral("renamed")));
}

// With no beacon serving, the answer comes back false in under 1500 ms, well short of the 2000
// passed in.
TEST_F(WindowFinderTest, NothingServedIsNotFoundAtOnce)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(find(kClass, kCaption));
    EXPECT_LT(clock.elapsed(), 1500);
}

TEST_F(WindowFinderTest, BringToFrontRestoresAMinimizedWindow)
{
    QWidget window;
    window.setWindowTitle(kCaption);
    new WindowBeacon(&window, kClass);
    window.showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isMinimized());

    // A wrong caption leaves the window minimized.
    EXPECT_FALSE(bringToFront(kClass, QStringLiteral("another caption")));
    EXPECT_TRUE(window.isMinimized());

    EXPECT_TRUE(bringToFront(kClass, kCaption));
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

// The beacon also answers for a window that was never shown, and bringing it to the front shows
// it.
TEST_F(WindowFinderTest, BringToFrontShowsAHiddenWindow)
{
    QWidget window;
    window.setWindowTitle(kCaption);
    new WindowBeacon(&window, kClass);
    ASSERT_FALSE(window.isVisible());
    EXPECT_TRUE(bringToFront(kClass, kCaption));
    EXPECT_TRUE(window.isVisible());
}

// A leftover file at the server's name stands for a program that died. The first beacon takes the
// name over anyway, but a second beacon for the same class does not serve while the first one
// lives.
TEST_F(WindowFinderTest, AStaleNameIsTakenOverButALiveOneIsLeftAlone)
{
    // What a program that died leaves behind under the name.
    const QString path = QDir::tempPath() + u'/' + serverName(kClass);
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    QWidget first;
    first.setWindowTitle(QStringLiteral("first"));
    auto* firstBeacon = new WindowBeacon(&first, kClass);
    EXPECT_TRUE(firstBeacon->isServing());

    QWidget second;
    second.setWindowTitle(QStringLiteral("second"));
    auto* secondBeacon = new WindowBeacon(&second, kClass);
    EXPECT_FALSE(secondBeacon->isServing());
    EXPECT_TRUE(firstBeacon->isServing());
    EXPECT_TRUE(find(kClass, QStringLiteral("first")));
}

// The beacon is created with the window as its parent and is deleted with it, so once the scope
// ends the class and caption are no longer found.
TEST_F(WindowFinderTest, TheServerGoesWithItsWindow)
{
    {
        QWidget window;
        window.setWindowTitle(kCaption);
        new WindowBeacon(&window, kClass);
        ASSERT_TRUE(find(kClass, kCaption));
    }
    EXPECT_FALSE(find(kClass, kCaption));
}

// The name includes the user id and the class. Changing PELLORY_INSTANCE_SCOPE gives a different
// name.
TEST_F(WindowFinderTest, NamesArePerUserAndScope)
{
    const QString name = serverName(kClass);
    EXPECT_TRUE(name.contains(QString::number(getuid())));
    EXPECT_TRUE(name.contains(kClass));
    qputenv("PELLORY_INSTANCE_SCOPE", "elsewhere");
    EXPECT_NE(serverName(kClass), name);
    test::isolateInstances();
    EXPECT_EQ(serverName(kClass), name);
}

// The holder can call tryLock again and still succeed. Another lock with the same name is refused,
// while a different name locks independently. After unlock the waiting lock wins, and the first is
// then refused.
TEST_F(WindowFinderTest, InstanceLockAdmitsOneHolder)
{
    InstanceLock first(QStringLiteral("Ledvorn"));
    InstanceLock second(QStringLiteral("Ledvorn"));
    InstanceLock other(QStringLiteral("Kelvadd"));
    ASSERT_TRUE(first.tryLock());
    EXPECT_TRUE(first.tryLock());
    EXPECT_FALSE(second.tryLock());
    EXPECT_TRUE(other.tryLock());
    first.unlock();
    EXPECT_TRUE(second.tryLock());
    EXPECT_FALSE(first.tryLock());
}

TEST_F(WindowFinderTest, InstanceLockOfAProcessThatEndedIsFree)
{
    // The test needs the flock utility.
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty())
        GTEST_SKIP() << "flock(1) is not installed";
    InstanceLock mine(QStringLiteral("Ledvorn"));
    QProcess holder;
    // The shell becomes the sleeping process that holds the lock itself.
    holder.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\" && flock -n 9 && exec sleep 30"), mine.fileName()});
    ASSERT_TRUE(holder.waitForStarted(5000));
    // Wait until the other process holds the lock (bounded).
    QElapsedTimer clock;
    clock.start();
    bool heldElsewhere = false;
    // While tryLock still succeeds, the shell has not taken the lock yet. It is released again and
    // retried every 20 ms for up to 5 seconds.
    while (clock.elapsed() < 5000) {
        if (!mine.tryLock()) {
            heldElsewhere = true;
            break;
        }
        mine.unlock();
        QThread::msleep(20);
    }
    ASSERT_TRUE(heldElsewhere);
    // A flock lock goes away when its holder's file descriptors close at process exit, so after
    // the kill the lock must be free.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(5000));
    EXPECT_TRUE(mine.tryLock());
}

} // namespace
