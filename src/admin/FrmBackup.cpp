#include "admin/FrmBackup.h"

#include "platform/DbCause.h"

#include "core/BackupFile.h"
#include "core/ClsDirBrws.h"
#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "core/MDIMain.h"
#include "core/ModMain.h"
#include "platform/Accessible.h"
#include "platform/DbCause.h"
#include "platform/DbError.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <sqlite3.h>

namespace pellory {

namespace {

QString setting()
{
    return settings::GetSetting(QLatin1String(ModMain::kProgramName), QLatin1String(backup::kSettingSection),
                                QLatin1String(backup::kSettingKey), QString());
}

QPushButton* flatButton(QWidget* parent, const char* name, const QString& caption, const QString& tip)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    button->setToolTip(tip);
    return button;
}

} // namespace

FrmBackup::FrmBackup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmBackup"));
    setWindowTitle(QStringLiteral("数据备份"));
    setModal(true);

    Image1 = NewLabel(this, "Image1");
    Image1->setPixmap(QPixmap(AppImage(QStringLiteral("login.png"))));
    Label2 = NewLabel(this, "Label2", QStringLiteral("备份到:"));
    TxtDestination = new QLineEdit(this);
    TxtDestination->setObjectName(QStringLiteral("TxtDestination"));
    TxtDestination->setReadOnly(true);
    TxtDestination->setEnabled(false);
    TxtDestination->setToolTip(QStringLiteral("它显示的是保存备份文件的目录，点击右边的小按钮选择目录！"));
    LabelBox(Label2, TxtDestination);
    CmdDestination = new QToolButton(this);
    CmdDestination->setObjectName(QStringLiteral("CmdDestination"));
    CmdDestination->setText(QStringLiteral("..."));
    CmdDestination->setToolTip(QStringLiteral("点击它可以弹出选择保存备份文件的目录！"));
    CmdBackup = flatButton(this, "CmdBackup", QStringLiteral("备份  "),
                           QStringLiteral("将本系统的数据备份到您指定的目录，以备将来不时之需！"));
    CmdBackup->setEnabled(false);
    CmdExit = flatButton(this, "CmdExit", QStringLiteral("退出  "), QStringLiteral("退出当前界面！"));
    Label3 = NewLabel(this, "Label3",
                      QStringLiteral("当要恢复备份数据时,请使用Trobisk，在运行此工具前，请先退出本系统，谢谢!"));
    Label3->setWordWrap(true);

    auto* row = new QHBoxLayout;
    row->addWidget(Label2);
    row->addWidget(TxtDestination, 1);
    row->addWidget(CmdDestination);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdBackup);
    buttons->addWidget(CmdExit);
    auto* right = new QVBoxLayout;
    right->addLayout(row);
    right->addWidget(Label3);
    right->addStretch();
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Image1, 0, Qt::AlignTop);
    layout->addLayout(right, 1);
    resize(460, 170);

    // Any text in the folder box makes the backup usable; nothing takes that
    // back while the window is open.
    connect(TxtDestination, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            CmdBackup->setEnabled(true);
    });
    connect(CmdDestination, &QToolButton::clicked, this, [this] { CmdDestination_Click(); });
    connect(CmdBackup, &QPushButton::clicked, this, [this] { CmdBackup_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);

    EndProgram = [] {
        if (MDIMain* main = MDIMain::loaded(); main && main->EndProgram)
            main->EndProgram();
        else
            QCoreApplication::exit(1);
    };

    TxtDestination->setText(setting());
    CmdBackup->setDefault(false);
    CmdBackup->setAutoDefault(false);
}

void FrmBackup::CmdDestination_Click()
{
    const QString folder = ClsDirBrws().BrowseDirectoryOnly(this, QStringLiteral("请选择备份路径"));
    if (folder.isEmpty())
        return;
    TxtDestination->setText(backup::WithSeparator(folder));
}

void FrmBackup::CmdBackup_Click()
{
    const QString folder = Trim(TxtDestination->text());
    if (folder.isEmpty()) {
        MsgBox(QStringLiteral("请确定备份到哪个目录!"), mb::Exclamation);
        return;
    }
    // The copy must see the file as the program last committed it, and the
    // program must not write while it runs.
    DbConnection.Close();

    const QString system = MainCls().GetSystemPath();
    if (system.isEmpty()) {
        MsgBox(QStringLiteral("安装错误，请重新安装！"), mb::Critical);
        reject();
        EndProgram();
        return;
    }
    const QString source = ModMain::DbFilePathFor(system);
    const QString target = backup::TargetPath(folder, Now());

    bool ok = false;
    QString lockError;
    try {
        ok = backup::CopyUnderReadLock(
            source, [&] { return MainCls().BackupFile(this, source, target); }, BusyWaitMs, &lockError,
            [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20); });
    } catch (...) {
        ok = false;
    }
    if (ok) {
        settings::SaveSetting(QLatin1String(ModMain::kProgramName), QLatin1String(backup::kSettingSection),
                              QLatin1String(backup::kSettingKey), folder);
        MsgBox(QStringLiteral("备份成功!"), mb::Information, QStringLiteral("恭喜"));
    } else if (lockError.isEmpty()) {
        MsgBox(QStringLiteral("备份失败!"), mb::Critical, QStringLiteral("错误"));
    } else {
        // The file could not be read with its lock: nothing was copied. The
        // lock's error already leads with its cause in words.
        MsgBox(QStringLiteral("备份失败!\n") + lockError,
               mb::Critical, QStringLiteral("错误"));
    }
    reopen();
}

namespace {

// Shown while another program keeps the file: the program goes on drawing
// and answering, and the user may wait or leave. Closing the box is no
// answer: without its file the program can do nothing else.
class ReopenWait : public QDialog {
public:
    explicit ReopenWait(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("ReopenWait"));
        setWindowTitle(QStringLiteral("数据备份"));
        setModal(true);
        auto* text = NewLabel(this, "LblWait",
                              QStringLiteral("数据文件正被另一个程序使用，暂时无法重新打开。\n"
                                             "本程序正在等待；那个程序放开数据文件后，本程序会自动继续。\n"
                                             "您也可以现在退出本程序。"));
        text->setWordWrap(true);
        CmdLeave = new QPushButton(QStringLiteral("退出程序"), this);
        CmdLeave->setObjectName(QStringLiteral("CmdLeave"));
        CmdLeave->setAutoDefault(false);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(CmdLeave);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(text);
        layout->addLayout(buttons);
        connect(CmdLeave, &QPushButton::clicked, this, [this] { done(Leave); });
    }
    static constexpr int Reopened = 1;
    static constexpr int Leave = 2;
    QPushButton* CmdLeave = nullptr;

    void reject() override {}
};

} // namespace

bool FrmBackup::tryReopen(int busyMs, DbFailure& failure)
{
    // From the first backup on the program holds the file for itself.
    const int usual = DbConnection.BusyTimeout();
    DbConnection.SetBusyTimeout(busyMs);
    bool opened = false;
    try {
        DbConnection.ConnectionString = ConnString;
        DbConnection.SetExclusive(true);
        DbConnection.Open();
        opened = true;
    } catch (const std::exception&) {
        failure = CaughtDbFailure();
    }
    DbConnection.SetBusyTimeout(usual);
    return opened;
}

void FrmBackup::reopen()
{
    // A moment for a writer that is just finishing; longer waits keep the
    // event loop running.
    DbFailure failure;
    if (tryReopen(200, failure))
        return;
    if (failure.number == SQLITE_BUSY || failure.number == SQLITE_LOCKED) {
        // Another program keeps the file. Short tries from the event loop:
        // the window goes on drawing and answering while it waits, for as
        // long as the other program takes.
        ReopenWait wait(this);
        QTimer retry;
        retry.setInterval(ReopenRetryMs);
        connect(&retry, &QTimer::timeout, &wait, [&] {
            if (tryReopen(50, failure))
                wait.done(ReopenWait::Reopened);
            else if (failure.number != SQLITE_BUSY && failure.number != SQLITE_LOCKED)
                wait.done(QDialog::Rejected);
        });
        retry.start();
        const int answer = wait.exec();
        retry.stop();
        if (answer == ReopenWait::Reopened)
            return;
        if (answer == ReopenWait::Leave) {
            reject();
            EndProgram();
            return;
        }
    }
    // The file cannot be had back: say why and end, as a start-up that
    // cannot open the file does.
    MsgBox(QStringLiteral("无法重新打开数据文件，程序将退出。\n") + dbFailureText(failure.number, failure.description),
           mb::Exclamation);
    reject();
    EndProgram();
}

} // namespace pellory
