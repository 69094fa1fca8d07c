// The about and help windows, and how the main window's menu opens them.
#include "core/test_mdimain_fixture.h"

#include "core/FrmHelp.h"
#include "core/frmAbout.h"
#include "support/KeyTyping.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>

using namespace pellory;
using namespace pellory::test;

namespace {

// Adds nothing to MainWindowTest. The main window, the recorded boxes, the launched URLs and
// appDir all come from it.
class AboutTest : public MainWindowTest {};

TEST_F(AboutTest, AboutShowsTitleVersionAndDescription)
{
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 Pellory"));
    EXPECT_EQ(about.LblTitle->text(), QStringLiteral("Pellory"));
    // The version line is built from ModMain::VersionText.
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version ") + ModMain::VersionText());
    EXPECT_EQ(about.Label1->text(), QStringLiteral("[20051025]"));
    EXPECT_EQ(about.lblDescription->text(), QStringLiteral("Pellory是用于专门管理个人账务的程序！"));
    EXPECT_EQ(about.CmdOk->text(), QStringLiteral("确定(&O)"));
    EXPECT_TRUE(about.CmdOk->isDefault());
    EXPECT_FALSE(about.picIcon->pixmap().isNull());
}

TEST_F(AboutTest, TheAnimationPlaysWhenShippedAndIsSimplyAbsentOtherwise)
{
    {
        frmAbout about;
        // Without love.gif in appDir, the window has no movie and shows no error box.
        EXPECT_EQ(about.Gif89a->movie(), nullptr);
        EXPECT_TRUE(boxes.boxes.empty());
    }
    // The animation is copied from the test binary's folder into appDir, so the next window finds
    // it there.
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/love.gif");
    ASSERT_TRUE(QFile::copy(shipped, appDir + QStringLiteral("/love.gif"))) << shipped.toStdString();
    frmAbout about;
    ASSERT_NE(about.Gif89a->movie(), nullptr);
    EXPECT_GT(about.Gif89a->movie()->frameCount(), 1);
    EXPECT_EQ(about.Gif89a->movie()->state(), QMovie::Running);
}

TEST_F(AboutTest, EnterEscapeAndOkCloseTheWindow)
{
    // The OK button, Return and Escape each close the window.
    const std::function<void(frmAbout*)> ways[] = {
        [](frmAbout* a) { a->CmdOk->click(); },
        [](frmAbout* a) { pressKey(a, Qt::Key_Return); },
        [](frmAbout* a) { pressKey(a, Qt::Key_Escape); },
    };
    for (const auto& way : ways) {
        // A QPointer becomes null once the window is deleted. flushDeletes runs the deferred
        // deletions, so isNull proves that closing also deleted the window.
        QPointer<frmAbout> about = new frmAbout(main);
        about->show();
        way(about);
        flushDeletes();
        EXPECT_TRUE(about.isNull());
    }
}

TEST_F(AboutTest, TheMailLinkOpensAMailWithTheSubjectAndCloses)
{
    QPointer<frmAbout> about = new frmAbout(main);
    about->show();
    QLabel* link = about->lblMail;
    const QPointF at(5, 5);
    // The press alone must not open anything. Only the release launches the mail URL and closes
    // the window.
    QMouseEvent press(QEvent::MouseButtonPress, at, link->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(link, &press);
    EXPECT_TRUE(launched.urls.empty());
    QMouseEvent release(QEvent::MouseButtonRelease, at, link->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(link, &release);
    ASSERT_EQ(launched.urls.size(), 1u);
    EXPECT_EQ(launched.urls[0].toString(), QStringLiteral("mailto:support@pellory.example?Subject=About Ledvorn"));
    flushDeletes();
    EXPECT_TRUE(about.isNull());
}

TEST_F(AboutTest, HelpShowsTheSixStepsWithTheirQuotes)
{
    FrmHelp help;
    EXPECT_EQ(help.windowTitle(), QStringLiteral("帮助"));
    EXPECT_EQ(help.LblTitle->text(), QStringLiteral("使 用 步 骤"));
    EXPECT_EQ(help.LblTitle->font().families().value(0), QStringLiteral("隶书"));
    // Each label is paired with its exact text. LblWebURL must stay empty.
    const struct {
        QLabel* label;
        QString text;
    } steps[] = {
        {help.LblA, QStringLiteral("1.点击菜单\"系统设置\"->\"系统登录\"，弹出的登录界面，首先使用用户名\"Admin\",首次登录密码\"586\"，"
                                   "登录系统。（首次登录后请修改Admin的密码）")},
        {help.Label1, QStringLiteral("2.点击菜单\"系统设置\"->\"用户权限\"，弹出的界面中新增一个普通用户，并使用该用户名登录。")},
        {help.Label2, QStringLiteral("3.点击菜单\"基本资料\"->\"账户信息\"，新增用于记录账务的账号。")},
        {help.Label3, QStringLiteral("4.在各个界面中，双击表格中的某一行即可进入该栏位的详细信息。")},
        {help.Label4, QStringLiteral("5.本系统可以自动查找是否有最新版本以供更新，请您允许本系统上网；或者请您登录我们的网站查看。")},
        {help.Label5, QStringLiteral("6.如果还有其他疑问，请查看系统附带的《Pellory使用说明书》或者发电子邮件至support@pellory.example。")},
        {help.LblWebURL, QString()},
    };
    for (const auto& s : steps)
        EXPECT_EQ(s.label->text(), s.text) << s.label->objectName().toStdString();
}

// Both are the window's one shared instance, not modal.
TEST_F(AboutTest, TheMenuBringsBackTheSameWindowUntilItIsClosed)
{
    // mnuRights opens the about window and menuHelp opens the help window.
    const struct {
        QAction* item;
        const char* className;
    } items[] = {{main->mnuRights, "pellory::frmAbout"}, {main->menuHelp, "pellory::FrmHelp"}};
    for (const auto& it : items) {
        // Counts the main window's children whose class name matches exactly, so the check works
        // without casting.
        auto instances = [&] {
            QList<QWidget*> found;
            for (QWidget* w : main->findChildren<QWidget*>())
                if (QLatin1String(w->metaObject()->className()) == QLatin1String(it.className))
                    found << w;
            return found;
        };
        it.item->trigger();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << it.className;
        ASSERT_EQ(instances().size(), 1) << it.className;
        QPointer<QWidget> window = instances().first();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isWindow());
        // A second trigger brings back the same window instead of creating another.
        it.item->trigger();
        EXPECT_EQ(instances(), QList<QWidget*>{window}) << it.className;
        window->close();
        flushDeletes();
        EXPECT_TRUE(window.isNull()) << it.className;
        // After the window is closed and deleted, the menu creates a fresh one.
        it.item->trigger();
        EXPECT_EQ(instances().size(), 1) << it.className;
    }
}

TEST_F(AboutTest, ForgottenPasswordItemShowsTheHelpText)
{
    // GetPass.dat in appDir is written with a single LF line ending. The box then shows the text
    // with a CR LF line ending.
    QFile help(appDir + QStringLiteral("/GetPass.dat"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("ask\n");
    help.close();
    main->mnuForgetPass->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("ask\r\n"));
}

} // namespace
