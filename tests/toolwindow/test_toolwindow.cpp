// The frame both tools share: the curved outline, the question before
// closing (whatever closes the window), the caption buttons, the silent copy
// and the mail link.
#include "toolwindow/ToolWindow.h"

#include "core/FormHelpers.h"
#include "support/FileBytes.h"
#include "support/RecordingLauncher.h"
#include "support/ScriptedCopyProgress.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace pellory;
using pellory::test::readAll;
using pellory::test::RecordingLauncher;
using pellory::test::ScriptedCopyProgress;
using pellory::test::ScriptedMessages;
using pellory::test::writeAll;

namespace {

// Samples single pixels. Each corner pixel, and a pixel inside a curve's cut, lie outside, while
// the middle of each edge and a point six pixels into the top-left curve lie inside. x = w and x =
// -1 show the region stays within 0..w-1.
TEST(ToolWindowOutline, CornersAreCutAndEdgesKept)
{
    const int w = 400;
    const int h = 300;
    const QRegion r = RMeRegion(w, h);
    struct Case {
        int x, y;
        bool inside;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, false, "top-left corner"},
        {w - 1, 0, false, "top-right corner"},
        {0, h - 1, false, "bottom-left corner"},
        {w - 1, h - 1, false, "bottom-right corner"},
        {1, 1, false, "inside the top-left curve's cut"},
        {0, 2, false, "left of the top-left curve"},
        {w / 2, 0, true, "top edge"},
        {w / 2, h - 1, true, "bottom edge"},
        {0, h / 2, true, "left edge"},
        {w - 1, h / 2, true, "right edge"},
        {6, 6, true, "top-left curve"},
        {w / 2, h / 2, true, "middle"},
        {w, h / 2, false, "outside the window"},
        {-1, h / 2, false, "left of the window"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.contains(QPoint(c.x, c.y)), c.inside) << c.what << " (" << c.x << "," << c.y << ")";
}

TEST(ToolWindowOutline, BottomRightCurveIsTighterThanTheOthers)
{
    const int w = 400;
    const int h = 300;
    const QRegion r = RMeRegion(w, h);
    // On the outer edge, three pixels from each corner: the 13-pixel curves
    // still cut that pixel away, the 9-pixel one keeps it.
    EXPECT_FALSE(r.contains(QPoint(2, 0)));
    EXPECT_FALSE(r.contains(QPoint(w - 3, 0)));
    EXPECT_FALSE(r.contains(QPoint(2, h - 1)));
    EXPECT_TRUE(r.contains(QPoint(w - 3, h - 1)));
    // The tighter curve also keeps the right-edge pixel three above the bottom.
    EXPECT_TRUE(r.contains(QPoint(w - 1, h - 3)));
}

TEST(ToolWindowOutline, MaskFollowsTheWindowSize)
{
    ToolWindow window;
    window.resize(320, 240);
    window.show();
    // Lets show and resize take effect before width and height are read.
    QApplication::processEvents();
    window.RMe();
    EXPECT_EQ(window.mask(), RMeRegion(window.width(), window.height()));
    // No second RMe call follows: the test expects the mask to track the new 500 by 360 size by
    // itself.
    window.resize(500, 360);
    QApplication::processEvents();
    EXPECT_EQ(window.mask(), RMeRegion(500, 360));
}

class ToolWindowClosing : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setWindowTitle(QStringLiteral("Pellory在线升级"));
        window.setCloseQuestion(QStringLiteral("确定退出系统在线升级吗？"));
        window.show();
        QApplication::processEvents();
    }
    // Declared before window, so members are destroyed in reverse and the window goes while the
    // scripted service is still installed.
    ScriptedMessages boxes;
    ToolWindow window;
};

// The first pass answers No for each of the four ways, and the window must stay open. The second
// answers Yes, expects exactly one question per way, and shows the window again before trying the
// next way.
TEST_F(ToolWindowClosing, EveryWayOfClosingAsksAndNoKeepsTheWindow)
{
    struct Way {
        const char* name;
        std::function<void(ToolWindow&)> close;
    };
    const Way ways[] = {
        {"close button", [](ToolWindow& w) { w.XpClose->click(); }},
        {"the system", [](ToolWindow& w) { w.close(); }},
        {"Esc", [](ToolWindow& w) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&w, &esc);
         }},
        {"reject", [](ToolWindow& w) { w.reject(); }},
    };
    for (const Way& way : ways) {
        boxes.boxes.clear();
        // One queued answer per way. A second question would get the default Yes and close the
        // window, so asking twice fails both the count and the visibility check.
        boxes.answer(mb::No);
        way.close(window);
        QApplication::processEvents();
        ASSERT_EQ(boxes.boxes.size(), 1u) << way.name;
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("确定退出系统在线升级吗？")) << way.name;
        EXPECT_EQ(boxes.boxes[0].style, mb::YesNo | mb::Question) << way.name;
        EXPECT_TRUE(window.isVisible()) << way.name << ": No must keep the window open";
    }
    for (const Way& way : ways) {
        boxes.boxes.clear();
        boxes.answer(mb::Yes);
        way.close(window);
        QApplication::processEvents();
        EXPECT_EQ(boxes.boxes.size(), 1u) << way.name << ": exactly one question";
        EXPECT_FALSE(window.isVisible()) << way.name;
        window.show();
        QApplication::processEvents();
    }
}

// The window starts hidden, so exec shows it and blocks. The timer clicks close while the window
// is visible: No to the first click must keep exec running, and Yes to the second must end it. The
// clicks == 2 check proves the No did not end the run.
TEST_F(ToolWindowClosing, ModalRunEndsOnYesOnly)
{
    window.hide();
    boxes.answer(mb::No);
    boxes.answer(mb::Yes);
    int clicks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (window.isVisible() && clicks < 2) {
            ++clicks;
            window.XpClose->click();
        }
    });
    timer.start();
    window.exec();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

// While blocked, none of the three ways closes the window, and no question is asked. After
// unblocking, a single click closes the window without processEvents, because with no queued
// answer the script's default for Yes/No is Yes.
TEST_F(ToolWindowClosing, BlockedWindowRefusesWithoutAsking)
{
    window.setClosingBlocked(true);
    window.XpClose->click();
    window.close();
    window.reject();
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(boxes.boxes.empty());
    window.setClosingBlocked(false);
    window.XpClose->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ToolWindowClosing, MinimiseButtonMinimises)
{
    window.XpMin->click();
    QApplication::processEvents();
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(ToolWindowCaption, CaptionBarShowsTheTitle)
{
    ToolWindow window;
    window.setWindowTitle(QStringLiteral("Trobisk"));
    EXPECT_EQ(window.XPWinCaption->text(), QStringLiteral("Trobisk"));
    // The caption bar is the window's own label because the system frame is turned off.
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
}

// The progress double is installed, so copies report to it rather than to a real window. Its
// default share of -1 never cancels.
class ToolWindowCopy : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
    ScriptedMessages boxes;
    ScriptedCopyProgress progress;
};

// The target is longer than the source, and afterwards it must read exactly "new", with nothing of
// the old tail left. No box may appear.
TEST_F(ToolWindowCopy, ReplacesAnExistingLongerTargetWithoutAsking)
{
    writeAll(path("Money.DLL"), "new");
    writeAll(path("Backup.bak"), "an older and much longer file");
    EXPECT_TRUE(ToolWindow::FilesCopy(nullptr, path("Money.DLL"), path("Backup.bak")));
    EXPECT_EQ(readAll(path("Backup.bak")), QByteArray("new"));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.lastText().toStdString();
}

TEST_F(ToolWindowCopy, CancelAndFailureGiveFalseAndKeepTheTarget)
{
    writeAll(path("Money.DLL"), QByteArray(3 * 1024 * 1024, 'x'));
    writeAll(path("Backup.bak"), "old");
    // With a 3 MiB source, the first step that reports at least 1,572,864 bytes returns false. The
    // test expects the old target to survive the cancelled copy unchanged.
    progress.cancelAt(0.5);
    EXPECT_FALSE(ToolWindow::SafeFilesCopy(nullptr, path("Money.DLL"), path("Backup.bak")));
    EXPECT_EQ(readAll(path("Backup.bak")), QByteArray("old"));

    // A missing source gives false the same way and also leaves the target as it was.
    EXPECT_FALSE(ToolWindow::SafeFilesCopy(nullptr, path("missing"), path("Backup.bak")));
    EXPECT_EQ(readAll(path("Backup.bak")), QByteArray("old"));
}

// A progress service whose open throws, so the copy fails once it reaches the copying stage.
class ThrowingProgress : public CopyProgressService {
public:
    ThrowingProgress() { previous_ = setCopyProgressService(this); }
    ~ThrowingProgress() override { setCopyProgressService(previous_); }
    std::unique_ptr<CopyProgress> open(QWidget*) override { throw std::runtime_error("no progress window"); }

private:
    CopyProgressService* previous_ = nullptr;
};

TEST(ToolWindowSafeCopy, AnErrorDuringTheCopyIsFalse)
{
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("a")), "data");
    ScriptedMessages boxes;
    ThrowingProgress throwing;
    // SafeFilesCopy turns the exception into false, while FilesCopy lets runtime_error through.
    // Neither may leave a file named b behind.
    EXPECT_FALSE(ToolWindow::SafeFilesCopy(nullptr, dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))));
    EXPECT_THROW(ToolWindow::FilesCopy(nullptr, dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))),
                 std::runtime_error);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b"))));
}

TEST(ToolWindowContact, OpensAMailLinkWithTheSubject)
{
    // The launcher double keeps the URL instead of opening a mail program.
    RecordingLauncher launched;
    EXPECT_TRUE(ToolWindow::OpenContact());
    ASSERT_EQ(launched.urls.size(), 1u);
    const QUrl url = launched.urls[0];
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_FALSE(url.path().isEmpty());
    // Compared fully decoded, so percent-encoding in the link does not matter. The expected
    // subject ends with a space.
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded),
              QStringLiteral("Pellory的Trobisk的疑问 "));
}

} // namespace
