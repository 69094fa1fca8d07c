// The sign-in window: what it shows, how it takes keys, the sign-in and its
// refusals, and what a sign-in switches on in the main window.
#include "core/test_mdimain_fixture.h"

#include "platform/SettingsStore.h"
#include "support/KeyTyping.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

using namespace pellory;
using namespace pellory::test;

namespace {

QString savedLoginId()
{
    // Reads LoginID under the program's name, with "(none)" when it is absent, so "never written"
    // can be told apart from an empty saved ID.
    return settings::GetSetting(QLatin1String(ModMain::kProgramName), QStringLiteral("LoginID"),
                                QStringLiteral("LoginName"), QStringLiteral("(none)"));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An ASSERT in a void helper only returns from the helper. The file closes when f goes out of
    // scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    // A move carries no button. A press has the button both as its cause and as held. A release
    // has the button as its cause and nothing held.
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                  type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

class LoginTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // BOB is in group 0002, and 鲍勃 is the display name the greeting uses.
        addUser(QStringLiteral("BOB"), QStringLiteral("pw"), QStringLiteral("0002"), QString(), QStringLiteral("鲍勃"));
    }
};

TEST_F(LoginTest, LoadListsLiveIdsAndShowsTheLastId)
{
    // The user with "D" in the fourth field must be missing from the list, while AMY, with an
    // empty fourth field, is listed.
    addUser(QStringLiteral("ZED"), QStringLiteral("zz"), QStringLiteral("0002"), QStringLiteral("D"));
    addUser(QStringLiteral("AMY"), QStringLiteral("aa"), QStringLiteral("0002"), QStringLiteral(""));
    {
        FrmLoginFrame login(*main);
        QStringList ids;
        for (int i = 0; i < login.CboUserID->count(); ++i)
            ids << login.CboUserID->itemText(i);
        EXPECT_EQ(ids, (QStringList{QStringLiteral("ADMIN"), QStringLiteral("AMY"), QStringLiteral("BOB")}));
        // The list holds the live IDs in order, and nothing in it is chosen.
        EXPECT_EQ(login.CboUserID->currentIndex(), -1);
        // First start on this machine.
        EXPECT_EQ(login.txtLoginID->text(), QStringLiteral("ADMIN"));
    }
    // The ID is saved exactly as typed, trailing blank included, and the next window shows it.
    signIn(QStringLiteral("BOB "), QStringLiteral("pw"));
    FrmLoginFrame again(*main);
    EXPECT_EQ(again.txtLoginID->text(), QStringLiteral("BOB "));
}

TEST_F(LoginTest, ControlsCarryTheirCaptionsAndTips)
{
    FrmLoginFrame login(*main);
    const struct {
        QWidget* w;
        QString text, tip;
    } controls[] = {
        {login.LblAppTitle, QStringLiteral("系 统 登 录"), QString()},
        {login.Label2, QStringLiteral("使用者代号"), QString()},
        {login.Label3, QStringLiteral("密码"), QString()},
        {login.txtLoginID, QString(), QStringLiteral("请输入您的登录系统的用户账号，首次登录请用ADMIN，密码为586！")},
        {login.CboUserID, QString(), QStringLiteral("请选择您的登录系统的用户账号，首次登录请用ADMIN，密码为586！")},
        {login.txtLoginPwd, QString(), QStringLiteral("请输入您的密码！")},
        {login.CmdOk, QStringLiteral("确定(&O)"), QStringLiteral("输入或选择登录用户帐号，点击此按钮登入本系统。")},
        {login.CmdExit, QStringLiteral("退出(&C)"), QStringLiteral("退出登录界面！")},
        {login.LblForgetPass, QStringLiteral("忘记密码了？"), QStringLiteral("您忘记密码了吗？点击它可以帮您找回密码！")},
    };
    // Each control must be found in the window by its object name. Captions are compared only for
    // labels and buttons, and tooltips for every control.
    for (const auto& c : controls) {
        const QString name = c.w->objectName();
        EXPECT_EQ(login.findChild<QWidget*>(name), c.w) << name.toStdString();
        if (auto* l = qobject_cast<QLabel*>(c.w)) {
            EXPECT_EQ(l->text(), c.text) << name.toStdString();
        }
        if (auto* b = qobject_cast<QPushButton*>(c.w)) {
            EXPECT_EQ(b->text(), c.text) << name.toStdString();
        }
        EXPECT_EQ(c.w->toolTip(), c.tip) << name.toStdString();
    }
    EXPECT_EQ(login.txtLoginPwd->maxLength(), 16);
    EXPECT_EQ(login.txtLoginPwd->echoMode(), QLineEdit::Password);
    // The password box shows '#' for each character, taken from the style hint.
    EXPECT_EQ(login.txtLoginPwd->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, login.txtLoginPwd),
              int(u'#'));
    EXPECT_EQ(login.LblForgetPass->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(login.windowFlags() & Qt::WindowStaysOnTopHint);
    // OK is neither default nor auto-default, so the sign-in on Enter from the password box,
    // tested below, does not come through a default button.
    EXPECT_FALSE(login.CmdOk->isDefault());
    EXPECT_FALSE(login.CmdOk->autoDefault());
}

TEST_F(LoginTest, ShowingPutsTheFocusInThePasswordBox)
{
    FrmLoginFrame login(*main);
    // The tab order runs from the ID box to the password box, and after show the focus lands in
    // the password box.
    EXPECT_EQ(login.txtLoginID->nextInFocusChain(), login.txtLoginPwd);
    login.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(login.focusWidget(), login.txtLoginPwd);
}

// What each attempt leaves: a refusal box and the box to correct, or the
// signed-in user.
TEST_F(LoginTest, SignInAttempts)
{
    addUser(QStringLiteral("ZED"), QStringLiteral("zz"), QStringLiteral("0002"), QStringLiteral("D"));
    // "&" shifted by one is a quote: the stored password holds one.
    addUser(QStringLiteral("QUO"), QStringLiteral("&b"), QStringLiteral("0002"));
    addUser(QStringLiteral("NOG"), QStringLiteral("ng"), QString());
    // Confirms that the encoded password really contains a quote, so that case puts a quote into
    // the stored data.
    ASSERT_TRUE(ModMain::EncodePassword(QStringLiteral("&b")).contains(u'\''));
    wireEverything();

    const QString unknown = QStringLiteral("用户名称错误！");
    const QString wrong = QStringLiteral("密码错误!");
    // An empty refusal means a sign-in is expected. The password matches regardless of case ("PW"
    // for "pw", "&B" for "&b"), and a lower-case ID signs in as typed. A deleted user is refused
    // as unknown even with his own password. A quote in the ID is refused as unknown and raises no
    // other box.
    const struct {
        const char* what;
        QString id, password;
        QString refusal;   // "" for a sign-in
        QString loginId;   // PubLoginID after a sign-in
        QString group;
    } cases[] = {
        {"unknown id", QStringLiteral("NOBODY"), QStringLiteral("586"), unknown, {}, {}},
        {"wrong password", QStringLiteral("ADMIN"), QStringLiteral("111"), wrong, {}, {}},
        {"deleted user with his password", QStringLiteral("ZED"), QStringLiteral("zz"), unknown, {}, {}},
        {"id with a quote", QStringLiteral("O'HARA"), QStringLiteral("x'y"), unknown, {}, {}},
        {"password with a quote", QStringLiteral("QUO"), QStringLiteral("&B"), QString(), QStringLiteral("QUO"),
         QStringLiteral("0002")},
        {"trailing blank", QStringLiteral("ADMIN "), QStringLiteral("586"), QString(), QStringLiteral("ADMIN"),
         QStringLiteral("0001")},
        {"id in lower case", QStringLiteral("bob"), QStringLiteral("PW"), QString(), QStringLiteral("bob"),
         QStringLiteral("0002")},
        {"no group", QStringLiteral("NOG"), QStringLiteral("ng"), QString(), QStringLiteral("NOG"), QString()},
    };
    for (const auto& c : cases) {
        // Each attempt starts signed out with an emptied recorder, so earlier cases cannot leak
        // into it.
        signOut();
        boxes.boxes.clear();
        FrmLoginFrame login(*main);
        login.show();
        QCoreApplication::processEvents();
        login.txtLoginID->setText(c.id);
        login.txtLoginPwd->setText(c.password);
        login.CmdOk_Click();
        if (!c.refusal.isEmpty()) {
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes.boxes[0].text, c.refusal) << c.what;
            // The style and title are compared exactly as the refusal box raises them.
            EXPECT_EQ(boxes.boxes[0].style, 4144) << c.what;
            EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Pellory")) << c.what;
            // An unknown ID marks the ID box, and a wrong password marks the password box. The
            // marked box has the focus with its whole text selected, ready to retype.
            QLineEdit* marked = c.refusal == unknown ? login.txtLoginID : login.txtLoginPwd;
            EXPECT_EQ(login.focusWidget(), marked) << c.what;
            EXPECT_EQ(marked->selectedText(), marked->text()) << c.what;
            EXPECT_TRUE(login.isVisible()) << c.what;
            EXPECT_EQ(MainCls().PubLoginID(), QString()) << c.what;
            continue;
        }
        EXPECT_TRUE(boxes.boxes.empty()) << c.what << ": " << boxes.lastText().toStdString();
        EXPECT_FALSE(login.isVisible()) << c.what;
        EXPECT_EQ(login.result(), QDialog::Accepted) << c.what;
        EXPECT_EQ(MainCls().PubLoginID(), c.loginId) << c.what;
        EXPECT_EQ(MainCls().PubLoginGroupID().toString(), c.group) << c.what;
        // LoginUserID and the saved setting keep the ID as typed, blank included, while PubLoginID
        // holds it without the trailing blank.
        EXPECT_EQ(LoginUserID, c.id) << c.what;
        EXPECT_EQ(savedLoginId(), c.id) << c.what;
        // The group menu is enabled only for group 0001.
        EXPECT_EQ(main->menuGroup->isEnabled(), c.group == QStringLiteral("0001")) << c.what;
    }
}

TEST_F(LoginTest, ASuccessfulSignInGreetsAndAFailedOneKeepsTheEarlierUser)
{
    signIn(QStringLiteral("BOB"), QStringLiteral("pw"));
    // Status panel 1 greets the user by display name.
    EXPECT_EQ(main->Panel(1)->text(), QStringLiteral("欢迎您，鲍勃"));
    EXPECT_EQ(MainCls().PubLoginName(), QStringLiteral("鲍勃"));

    // A failed attempt after a good one raises its box but leaves the earlier user in every place.
    signIn(QStringLiteral("ADMIN"), QStringLiteral("wrong"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("密码错误!"));
    EXPECT_EQ(MainCls().PubLoginID(), QStringLiteral("BOB"));
    EXPECT_EQ(LoginUserID, QStringLiteral("BOB"));
    EXPECT_EQ(savedLoginId(), QStringLiteral("BOB"));
    EXPECT_EQ(main->Panel(1)->text(), QStringLiteral("欢迎您，鲍勃"));
}

TEST_F(LoginTest, TypedLettersTurnUpperCaseButAChosenIdStaysAsListed)
{
    // This is inserted directly with a lower-case ID, which typing cannot produce, because typed
    // letters turn upper case.
    env->exec(QStringLiteral("insert into IUser (USERID,USERNAME,PSWORD,GROUPID) values ('low','小写','%1','0002')")
                  .arg(ModMain::EncodePassword(QStringLiteral("k9"))));
    FrmLoginFrame login(*main);
    login.txtLoginID->clear();
    typeText(login.txtLoginID, QStringLiteral("admin"));
    EXPECT_EQ(login.txtLoginID->text(), QStringLiteral("ADMIN"));
    typeText(login.txtLoginPwd, QStringLiteral("k9"));
    EXPECT_EQ(login.txtLoginPwd->text(), QStringLiteral("K9"));

    const int low = login.CboUserID->findText(QStringLiteral("low"));
    ASSERT_GE(low, 0);
    login.show();
    QCoreApplication::processEvents();
    // The signal is emitted as if the user had picked the entry. The chosen ID goes into the box
    // unchanged, and the focus moves to the password with its text selected.
    login.CboUserID->activated(low);
    EXPECT_EQ(login.txtLoginID->text(), QStringLiteral("low"));
    EXPECT_EQ(login.focusWidget(), login.txtLoginPwd);
    EXPECT_EQ(login.txtLoginPwd->selectedText(), QStringLiteral("K9"));
    // The stored password was encoded from "k9", and the typed "K9" is still accepted.
    login.CmdOk_Click();
    EXPECT_EQ(MainCls().PubLoginID(), QStringLiteral("low"));
}

TEST_F(LoginTest, TheIdListTakesNoTypedKeys)
{
    env->exec(QStringLiteral("insert into IUser (USERID,USERNAME,PSWORD,GROUPID) values ('low','小写','x','0002')"));
    FrmLoginFrame login(*main);
    login.show();
    QCoreApplication::processEvents();
    ASSERT_GE(login.CboUserID->count(), 2);
    login.CboUserID->setCurrentIndex(0);
    // Choosing the first entry fills the ID box. Its text is kept to show that it does not change
    // afterwards.
    const QString id = login.txtLoginID->text();
    // Typing another id's letters would choose that id and put it in the box.
    typeText(login.CboUserID, login.CboUserID->itemText(1));
    // Neither key typing nor an input-method commit of the second entry's text changes the choice
    // or the ID box.
    commitText(login.CboUserID, login.CboUserID->itemText(1));
    EXPECT_EQ(login.CboUserID->currentIndex(), 0);
    EXPECT_EQ(login.txtLoginID->text(), id);
}

TEST_F(LoginTest, EnterMovesOnFromTheIdAndSignsInFromThePassword)
{
    FrmLoginFrame login(*main);
    login.show();
    QApplication::setActiveWindow(&login);
    QCoreApplication::processEvents();
    login.txtLoginID->setFocus();
    // Return in the ID box only moves the focus and does not sign in.
    pressKey(login.txtLoginID, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), login.txtLoginPwd);
    EXPECT_EQ(MainCls().PubLoginID(), QString());

    login.txtLoginPwd->setText(QStringLiteral("586"));
    // Keypad Enter in the password box signs in, using ADMIN, which the ID box shows on a first
    // start.
    pressKey(login.txtLoginPwd, Qt::Key_Enter);
    EXPECT_EQ(MainCls().PubLoginID(), QStringLiteral("ADMIN"));
    EXPECT_FALSE(login.isVisible());
}

TEST_F(LoginTest, ExitAndEscapeCloseWithoutAChange)
{
    for (int way = 0; way < 2; ++way) {
        FrmLoginFrame login(*main);
        login.show();
        // A correct password is typed first, to show that leaving does not use it.
        login.txtLoginPwd->setText(QStringLiteral("586"));
        if (way == 0)
            login.CmdExit->click();
        else
            pressKey(&login, Qt::Key_Escape);
        EXPECT_FALSE(login.isVisible()) << way;
        EXPECT_EQ(login.result(), QDialog::Rejected) << way;
    }
    EXPECT_EQ(MainCls().PubLoginID(), QString());
    // No ID was saved, so the setting still reads as its default.
    EXPECT_EQ(savedLoginId(), QStringLiteral("(none)"));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(LoginTest, BackupReminderEveryFortiethStart)
{
    // UseCount is set before each sign-in. A reminder is expected at 39, 79 and 119 but not at 0
    // or 40; 39.4 reminds and 38.5 does not. With no Para row there is no reminder and no error
    // box.
    const struct {
        const char* useCount;  // nullptr: no Para row
        bool reminds;
    } cases[] = {{"39", true}, {"40", false}, {"79", true}, {"119", true}, {"0", false},
                 {"38.5", false}, {"39.4", true}, {nullptr, false}};
    for (const auto& c : cases) {
        if (c.useCount)
            env->exec(QStringLiteral("update Para set UseCount=%1").arg(QLatin1String(c.useCount)));
        else
            env->exec(QStringLiteral("delete from Para"));
        boxes.boxes.clear();
        signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
        ASSERT_EQ(boxes.boxes.size(), c.reminds ? 1u : 0u) << (c.useCount ? c.useCount : "no row");
        if (c.reminds) {
            EXPECT_EQ(boxes.boxes[0].text,
                      QStringLiteral("您使用系统已有一段时间了，为了保证您的数据安全，请及时做好备份！\r\n"
                                     "请打开<系统设置>里面的<数据备份>，选择备份路径，再点击<备份>即可。"));
            EXPECT_EQ(boxes.boxes[0].style, mb::Exclamation);
        }
    }
}

// Where the background after a sign-in comes from: the user's own picture,
// else the shipped one, else whatever was shown before.
TEST_F(LoginTest, BackgroundPictureChain)
{
    const QString own = env->root() + QStringLiteral("/own.png");
    QImage(20, 10, QImage::Format_RGB32).save(own);
    // The shipped picture's path does not exist until it is written further down.
    const QString shipped = appDir + QStringLiteral("/IMG/back.jpg");
    auto setOwn = [](const QString& user, const QString& path) {
        // The Background setting is stored per user ID under the program's name.
        settings::SaveSetting(QLatin1String(ModMain::kProgramName), QStringLiteral("Background"), user, path);
    };

    // No setting, no shipped picture: nothing shown, nothing said.
    signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
    EXPECT_EQ(main->BackgroundPicture(), QString());

    setOwn(QStringLiteral("ADMIN"), own);
    signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
    EXPECT_EQ(main->BackgroundPicture(), own);

    // The previous user's picture stays when there is nothing else.
    signIn(QStringLiteral("BOB"), QStringLiteral("pw"));
    EXPECT_EQ(main->BackgroundPicture(), own);

    // Once the shipped picture exists, BOB, who has no picture of his own, gets it in place of the
    // one shown before.
    QImage(20, 10, QImage::Format_RGB32).save(shipped);
    signIn(QStringLiteral("BOB"), QStringLiteral("pw"));
    EXPECT_EQ(main->BackgroundPicture(), shipped);

    // A setting that names a file no longer there leaves the picture.
    setOwn(QStringLiteral("ADMIN"), env->root() + QStringLiteral("/gone.jpg"));
    signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
    EXPECT_EQ(main->BackgroundPicture(), shipped);
    // So does one that is not a picture.
    const QString junk = env->root() + QStringLiteral("/junk.jpg");
    writeFile(junk, "junk");
    setOwn(QStringLiteral("BOB"), junk);
    signIn(QStringLiteral("BOB"), QStringLiteral("pw"));
    EXPECT_EQ(main->BackgroundPicture(), shipped);
    // Neither a missing file nor a file that is not a picture raises any box.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.lastText().toStdString();
}

class RefusingWindow : public QWidget {
protected:
    // Ignoring every close request makes this a data window that will not close.
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

TEST_F(LoginTest, AnotherUsersSignInClosesTheDataWindowsFirst)
{
    signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
    QPointer<QWidget> data = main->ShowNew(new QWidget);
    // The same ID in another case counts as the same user, so the windows stay open.
    signIn(QStringLiteral("admin"), QStringLiteral("586"));
    // flushDeletes runs the deferred deletions, so a closed window's QPointer would already be
    // null.
    flushDeletes();
    EXPECT_FALSE(data.isNull()) << "the same user keeps his windows";
    signIn(QStringLiteral("BOB"), QStringLiteral("wrong"));
    flushDeletes();
    EXPECT_FALSE(data.isNull()) << "a failed attempt changes nothing";

    auto* refusing = new RefusingWindow;
    refusing->setWindowTitle(QStringLiteral("收支信息"));
    QPointer<QWidget> stubborn = main->ShowNew(refusing);
    boxes.boxes.clear();
    signIn(QStringLiteral("BOB"), QStringLiteral("pw"));
    // The blocked switch leaves "admin" from the earlier sign-in in place.
    EXPECT_EQ(MainCls().PubLoginID(), QStringLiteral("admin")) << "a window that would not close stops the switch";
    // ... and the user hears which window and why.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("“收支信息”没有关闭"))) << boxes.lastText().toStdString();
    EXPECT_EQ(boxes.boxes[0].style, mb::Exclamation);
    ASSERT_FALSE(stubborn.isNull());
    // Deleting the refusing window's parent sub-window removes it, so the next attempt can close
    // the rest.
    delete stubborn->parentWidget();
    signIn(QStringLiteral("BOB"), QStringLiteral("pw"));
    flushDeletes();
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(MainCls().PubLoginID(), QStringLiteral("BOB"));
}

TEST_F(LoginTest, ForgottenPasswordLinkShowsTheHelpTextAndLooksLikeALink)
{
    writeFile(appDir + QStringLiteral("/GetPass.dat"), QStringLiteral("请找管理员。\n").toUtf8());
    FrmLoginFrame login(*main);
    login.show();
    QCoreApplication::processEvents();
    QLabel* link = login.LblForgetPass;
    // The fixed size makes the edges of the hover area known.
    link->resize(80, 20);

    const struct {
        QPointF at;
        bool underlined;
    } moves[] = {{{40, 10}, true}, {{4, 10}, false}, {{5, 10}, true}, {{75, 10}, false}, {{74, 10}, true},
                 {{40, 15}, false}, {{40, 14}, true}, {{40, 4}, false}};
    for (const auto& m : moves) {
        mouse(link, QEvent::MouseMove, m.at);
        EXPECT_EQ(link->font().underline(), m.underlined) << m.at.x() << "," << m.at.y();
    }

    const QPoint rest = link->pos();
    // A right press does not move the label. A left press shifts it by (1, 1) and shows nothing
    // until the release.
    mouse(link, QEvent::MouseButtonPress, {40, 10}, Qt::RightButton);
    EXPECT_EQ(link->pos(), rest);
    mouse(link, QEvent::MouseButtonPress, {40, 10});
    EXPECT_EQ(link->pos(), rest + QPoint(1, 1));
    EXPECT_TRUE(boxes.boxes.empty());
    mouse(link, QEvent::MouseButtonRelease, {40, 10});
    EXPECT_EQ(link->pos(), rest);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The help text is read from GetPass.dat, with its LF turned into CR LF.
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("请找管理员。\r\n"));
    EXPECT_EQ(boxes.boxes[0].style, mb::OKOnly);
}

TEST_F(LoginTest, TheMenuOpensTheSignInModally)
{
    // whileModal returns true once the modal window has appeared. The callback fills in the window
    // and clicks OK while it is open.
    const bool seen = whileModal<FrmLoginFrame>([&] { main->menuSysLogin->trigger(); },
                                                [](FrmLoginFrame* login) {
                                                    login->txtLoginID->setText(QStringLiteral("ADMIN"));
                                                    login->txtLoginPwd->setText(QStringLiteral("586"));
                                                    login->CmdOk->click();
                                                });
    EXPECT_TRUE(seen);
    EXPECT_EQ(MainCls().PubLoginID(), QStringLiteral("ADMIN"));
    EXPECT_EQ(main->menuSysLogin->text(), QStringLiteral("重新登录"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    flushDeletes();
    // Once the deferred deletions have run, the sign-in window is no longer a child of the main
    // window.
    EXPECT_EQ(main->findChild<FrmLoginFrame*>(), nullptr);
}

} // namespace
