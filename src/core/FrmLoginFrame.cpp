/*
 * Builds the sign-in dialog, fills its id list and last used id in the constructor, and on the
 * first show queues one Tab so the focus lands on the password box. Enter in the id box moves on,
 * and Enter in the password box runs CmdOk_Click, which checks the id and then the encoded
 * password through SignInStore. A different user may sign in only once the main window has closed
 * its data windows; after that the login values go to MainCls, the id is saved in settings, the
 * dialog accepts, and the main window's menus, background picture and backup reminder follow.
 */
#include "core/FrmLoginFrame.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/SqlPieces.h"
#include "core/Globals.h"
#include "core/MDIMain.h"
#include "core/ModMain.h"
#include "core/SignInStore.h"
#include "platform/Accessible.h"
#include "platform/DbCause.h"
#include "platform/DbError.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "platform/WindowLifetime.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace pellory {

namespace {

// Every this many starts the user is reminded to back up.
constexpr qint64 kBackupEvery = 40;

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    // Enter signs in only from the password box, never through a default button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// Letters typed into the id and password boxes appear in upper case.
void typeUpperCase(QLineEdit* box)
{
    // Each typed code goes through PasswordCase before it reaches the box; no accept rule or
    // refusal text is given.
    new TypedCharFilter(box, {.map = [](int code) { return static_cast<int>(ModMain::PasswordCase(static_cast<char32_t>(code))); },
                              .accept = {},
                              .refused = {}});
}

QString setting(const QString& section, const QString& key, const QString& defaultValue = QString())
{
    // Settings are kept under the program's name, so every section read here shares one store.
    return settings::GetSetting(QLatin1String(ModMain::kProgramName), section, key, defaultValue);
}

bool isEnter(const QKeyEvent* key)
{
    // Both the main Return key and the keypad Enter count.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

FrmLoginFrame::FrmLoginFrame(MDIMain& main) : QDialog(&main), main_(main)
{
    setObjectName(QStringLiteral("FrmLoginFrame"));
    setWindowTitle(QStringLiteral("系统登录"));
    // Above every other window while it is open.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    LblAppTitle = NewLabel(this, "LblAppTitle", QStringLiteral("系 统 登 录"));
    QFont heading = LblAppTitle->font();
    heading.setPointSize(heading.pointSize() + 8);
    heading.setBold(true);
    LblAppTitle->setFont(heading);
    LblAppTitle->setAlignment(Qt::AlignCenter);
    Image1 = NewLabel(this, "Image1");
    Image1->setPixmap(QPixmap(AppImage(QStringLiteral("login.png"))));
    Image1->setFixedSize(96, 96);
    Image1->setScaledContents(true);

    Label2 = NewLabel(this, "Label2", QStringLiteral("使用者代号"));
    txtLoginID = new QLineEdit(this);
    txtLoginID->setObjectName(QStringLiteral("txtLoginID"));
    txtLoginID->setToolTip(QStringLiteral("请输入您的登录系统的用户账号，首次登录请用ADMIN，密码为586！"));
    Label2->setBuddy(txtLoginID);
    CboUserID = new QComboBox(this);
    CboUserID->setObjectName(QStringLiteral("CboUserID"));
    CboUserID->setToolTip(QStringLiteral("请选择您的登录系统的用户账号，首次登录请用ADMIN，密码为586！"));
    CboUserID->setMinimumContentsLength(8);
    SwallowTypedKeys(CboUserID);
    Label3 = NewLabel(this, "Label3", QStringLiteral("密码"));
    txtLoginPwd = new QLineEdit(this);
    txtLoginPwd->setObjectName(QStringLiteral("txtLoginPwd"));
    txtLoginPwd->setToolTip(QStringLiteral("请输入您的密码！"));
    // Typing stops at the same limit that LimitPasswordBox sets on the boxes where passwords are
    // set.
    txtLoginPwd->setMaxLength(kPasswordMaxLength);
    SetPasswordChar(txtLoginPwd, u'#');
    Label3->setBuddy(txtLoginPwd);
    CmdOk = button(this, "CmdOk", QStringLiteral("确定(&O)"),
                   QStringLiteral("输入或选择登录用户帐号，点击此按钮登入本系统。"));
    CmdExit = button(this, "CmdExit", QStringLiteral("退出(&C)"), QStringLiteral("退出登录界面！"));
    LblForgetPass = NewLabel(this, "LblForgetPass", QStringLiteral("忘记密码了？"));
    LblForgetPass->setToolTip(QStringLiteral("您忘记密码了吗？点击它可以帮您找回密码！"));
    QPalette red = LblForgetPass->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    LblForgetPass->setPalette(red);
    new LinkLook(LblForgetPass);

    auto* fields = new QGridLayout;
    fields->addWidget(Label2, 0, 0);
    fields->addWidget(txtLoginID, 0, 1);
    fields->addWidget(CboUserID, 0, 2);
    fields->addWidget(Label3, 1, 0);
    fields->addWidget(txtLoginPwd, 1, 1);
    fields->addWidget(LblForgetPass, 1, 2);
    fields->setColumnStretch(1, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(Image1, 0, Qt::AlignTop);
    middle->addSpacing(12);
    middle->addLayout(fields, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(LblAppTitle);
    layout->addSpacing(8);
    layout->addLayout(middle);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(440, 230);

    // The focus starts in the id and moves on to the password.
    setTabOrder(txtLoginID, txtLoginPwd);
    setTabOrder(txtLoginPwd, CmdOk);
    setTabOrder(CmdOk, CmdExit);
    setTabOrder(CmdExit, CboUserID);

    typeUpperCase(txtLoginID);
    typeUpperCase(txtLoginPwd);
    // The window filters these three widgets for Enter in the two boxes and for clicks on the
    // forgotten-password label.
    txtLoginID->installEventFilter(this);
    txtLoginPwd->installEventFilter(this);
    LblForgetPass->installEventFilter(this);
    // activated fires only on a user's choice, so filling the list in Form_Load does not overwrite
    // the id box.
    connect(CboUserID, &QComboBox::activated, this, &FrmLoginFrame::CboUserID_Click);
    connect(CmdOk, &QPushButton::clicked, this, &FrmLoginFrame::CmdOk_Click);
    // Esc rejects the dialog the same way.
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::reject);

    // Runs before the first show, so the list and the saved id are in place when the queued Tab
    // moves the focus.
    Form_Load();
    // The list beside the id box picks the same id.
    CboUserID->setAccessibleName(Label2->text());
    NameLabelledBoxes(this);
}

void FrmLoginFrame::Form_Load()
{
    // Layout 1 puts only field 0, the user id, into each entry.
    MainCls().IniCbo(*CboUserID, SignInStore::UserIdsSql(), 1);
    // With no saved id, the box proposes ADMIN.
    txtLoginID->setText(setting(QStringLiteral("LoginID"), QStringLiteral("LoginName"), QStringLiteral("ADMIN")));
    txtLoginID->setFocus();
}

void FrmLoginFrame::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show queues the Tab; the flag is never cleared here, so later shows leave the
    // focus where it is.
    if (tabQueued_)
        return;
    tabQueued_ = true;
    // One Tab once the window shows: the focus goes on from the id to the
    // password, where the user of the last sign-in types next.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (QWidget* from = focusWidget()) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
                QCoreApplication::sendEvent(from, &tab);
            }
        },
        Qt::QueuedConnection);
}

bool FrmLoginFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
        if (watched == txtLoginID) {
            int key = 13;
            ModMain::EnterToTab(key);
            return true;
        }
        if (watched == txtLoginPwd) {
            // Enter in the password box signs in, and the event stops here.
            CmdOk_Click();
            return true;
        }
    }
    if (watched == LblForgetPass && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The info opens only when the button is released inside the label, so dragging off the
        // label before letting go cancels it.
        if (mouse->button() == Qt::LeftButton && LblForgetPass->rect().contains(mouse->position().toPoint()))
            ModMain::ShowForgetPassInfo();
    }
    return QDialog::eventFilter(watched, event);
}

void FrmLoginFrame::CboUserID_Click(int index)
{
    // Index -1 means no entry, so there is no id to copy.
    if (index < 0)
        return;
    txtLoginID->setText(CboUserID->itemText(index));
    txtLoginPwd->setFocus();
    txtLoginPwd->selectAll();
}

void FrmLoginFrame::refuse(QLineEdit* box, const QString& text)
{
    LetEventsRunInHandler();
    MsgBox(text, mb::Exclamation | mb::SystemModal);
    box->setFocus();
    box->selectAll();
}

void FrmLoginFrame::CmdOk_Click()
{
    // The password is encoded once and kept in encodedPassword_ for the match below.
    encodedPassword_ = ModMain::EncodePassword(txtLoginPwd->text());
    const QString id = txtLoginID->text();
    // The lookup uses the trimmed id, while the id exactly as typed goes to LoginUserID and the
    // saved setting.
    const QString loginId = Trim(id);
    Recordset user;
    try {
        // The unknown id is checked first, so each failure gets its own message and the focus goes
        // to the box at fault.
        if (!SignInStore::UserExists(loginId))
            return refuse(txtLoginID, QStringLiteral("用户名称错误！"));
        user = SignInStore::Match(loginId, encodedPassword_);
    } catch (const DbError& e) {
        // A database failure leaves the current sign-in unchanged.
        MsgBox(dbFailureText(e), mb::Exclamation);
        return;
    }
    if (user.RecordCount() == 0)
        return refuse(txtLoginPwd, QStringLiteral("密码错误!"));

    // What the previous user opened must not stay on screen, or be saved,
    // for someone else.
    const QString previous = MainCls().PubLoginID();
    QString stillOpen;
    // Signing in again as the same user (case-insensitively), or as the first user, skips closing
    // windows; otherwise CloseDataWindows reports the title of a window that would not close.
    if (!previous.isEmpty() && previous.compare(loginId, Qt::CaseInsensitive) != 0
        && !main_.CloseDataWindows(&stillOpen)) {
        MsgBox(QStringLiteral("窗口“") + stillOpen + QStringLiteral("”没有关闭，不能换成另一个用户登录。\n")
                   + QStringLiteral("请先完成或关闭这个窗口，再重新登录。"),
               mb::Exclamation);
        return;
    }

    MainCls().PubLoginID(loginId);
    // A user without a group is an ordinary user.
    MainCls().PubLoginGroupID(Value(ClsMainBase::NulltoStr(user.at(0, QStringLiteral("GROUPID")))));
    MainCls().PubLoginName(ClsMainBase::NulltoStr(user.at(0, QStringLiteral("UserName"))));
    LoginUserID = id;
    settings::SaveSetting(QLatin1String(ModMain::kProgramName), QStringLiteral("LoginID"), QStringLiteral("LoginName"),
                          id);
    // The dialog closes before the main window switches on, so the reminder box below never sits
    // behind it.
    accept();

    switchMainWindowOn();
    afterSignIn();
}

void FrmLoginFrame::switchMainWindowOn()
{
    main_.Panel(1)->setText(QStringLiteral("欢迎您，") + MainCls().PubLoginName());
    for (QAction* menu : {main_.mnuBase, main_.mnuDate, main_.mnuReport, main_.menuChgPWD, main_.mnuWizard})
        main_.SetMenuEnabled(menu, true);
    const bool admin = IsAdminGroup(MainCls().PubLoginGroupID());
    // The admin menus are set either way, so a switch from an admin to an ordinary user disables
    // them again.
    for (QAction* menu : {main_.menuGroup, main_.menuRight, main_.menuAddUser})
        main_.SetMenuEnabled(menu, admin);
    main_.menuSysLogin->setText(QStringLiteral("重新登录"));
    for (QAction* menu : {main_.mnuPersonNote, main_.mnuBackup, main_.mnuBackGround})
        main_.SetMenuEnabled(menu, true);
    main_.PicActive();
    main_.ImgActive();
}

void FrmLoginFrame::afterSignIn()
{
    // Neither the picture nor the reminder may spoil a sign-in that worked.
    try {
        // The picture is kept per login id; with none saved, back.jpg is used, and a file that is
        // missing leaves the background as it was.
        QString picture = setting(QStringLiteral("Background"), MainCls().PubLoginID());
        if (picture.isEmpty())
            picture = AppImage(QStringLiteral("back.jpg"));
        if (QFileInfo(picture).isFile())
            main_.SetBackgroundPicture(picture);
    } catch (...) {
    }
    try {
        const double count = SignInStore::UseCount();
        // Halves go to the even neighbour.
        const auto starts = static_cast<qint64>(std::nearbyint(count));
        // With kBackupEvery at 40, counts of 39, 79, 119 and so on give the reminder.
        if (starts % kBackupEvery == kBackupEvery - 1)
            MsgBox(QStringLiteral("您使用系统已有一段时间了，为了保证您的数据安全，请及时做好备份！") + QStringLiteral("\r\n")
                       + QStringLiteral("请打开<系统设置>里面的<数据备份>，选择备份路径，再点击<备份>即可。"),
                   mb::Exclamation);
    } catch (...) {
    }
}

} // namespace pellory
