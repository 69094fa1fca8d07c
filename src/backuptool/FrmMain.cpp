/*
 * Builds the tool's window from three groups (backup into a folder, restore from a chosen backup,
 * check and repair) plus Contact and Exit buttons, and wires each button to its handler. Each
 * handler that touches the database first gets its path from databasePath, which shows the
 * install-error box and returns "" when the system folder is unknown. The long work then runs
 * inside busy, which holds the window open and shows the wait cursor. Its result is turned into
 * one message box. The constructor restores the last backup folder and clears work files left by
 * killed runs.
 */
#include "backuptool/FrmMain.h"

#include "backuptool/DbRepair.h"
#include "backuptool/DbRestore.h"
#include "backuptool/ProgramsGuard.h"
#include "core/BackupFile.h"
#include "core/ClsDirBrws.h"
#include "core/ClsFileDlg.h"
#include "core/ClsMainBase.h"
#include "core/ModMain.h"
#include "platform/DbCause.h"
#include "platform/Accessible.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellory::backuptool {

namespace {

// Message boxes use this window title, except the success and error boxes, which carry their own
// titles.
const QString title()
{
    return QLatin1String(kTitle);
}

// Every button made here has auto-default off, and its object name is set from name.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* pathBox(QWidget* parent, const char* name, QLabel* label)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    LabelBox(label, box);
    return box;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

void installError()
{
    MsgBox(QStringLiteral("《Pellory》安装错误，请重新安装！"), mb::Critical, title());
}

} // namespace

// The filter is description and pattern pairs, each part ended by a NUL, with one more NUL closing
// the list: "备份文件" for *.bak;*.BAK, then "All Files" for *.*.
QString FrmMain::BackupFilter()
{
    const QChar nul(u'\0');
    return QStringLiteral("备份文件") + nul + QStringLiteral("*.bak;*.BAK") + nul + QStringLiteral("All Files") + nul
        + QStringLiteral("*.*") + nul + nul;
}

FrmMain::FrmMain(QWidget* parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(title());
    setCloseQuestion(QStringLiteral("确定退出Trobisk吗？"));
    QWidget* page = body();

    xpgroupbox3 = new QGroupBox(QStringLiteral("档案备份"), page);
    xpgroupbox3->setObjectName(QStringLiteral("xpgroupbox3"));
    LblBackPath = label(xpgroupbox3, "LblBackPath", QStringLiteral("备份到:"));
    TxtBackPath = pathBox(xpgroupbox3, "TxtBackPath", LblBackPath);
    CmdBack = button(xpgroupbox3, "CmdBack", QStringLiteral("..."));
    CmdBackup = button(xpgroupbox3, "CmdBackup", QStringLiteral("备份"));
    auto* backRow = new QHBoxLayout(xpgroupbox3);
    backRow->addWidget(LblBackPath);
    backRow->addWidget(TxtBackPath, 1);
    backRow->addWidget(CmdBack);
    backRow->addWidget(CmdBackup);

    xpgroupbox2 = new QGroupBox(QStringLiteral("档案恢复"), page);
    xpgroupbox2->setObjectName(QStringLiteral("xpgroupbox2"));
    LblResPath = label(xpgroupbox2, "LblResPath", QStringLiteral("从此恢复:"));
    TxtResPath = pathBox(xpgroupbox2, "TxtResPath", LblResPath);
    CmdRes = button(xpgroupbox2, "CmdRes", QStringLiteral("..."));
    CmdRestore = button(xpgroupbox2, "CmdRestore", QStringLiteral("恢复"));
    auto* resRow = new QHBoxLayout(xpgroupbox2);
    resRow->addWidget(LblResPath);
    resRow->addWidget(TxtResPath, 1);
    resRow->addWidget(CmdRes);
    resRow->addWidget(CmdRestore);

    xpgroupbox1 = new QGroupBox(QStringLiteral("档案修复"), page);
    xpgroupbox1->setObjectName(QStringLiteral("xpgroupbox1"));
    CmdFix = button(xpgroupbox1, "CmdFix", QStringLiteral("修复"));
    auto* fixRow = new QHBoxLayout(xpgroupbox1);
    fixRow->addWidget(label(xpgroupbox1, "LblFix", QStringLiteral("检查数据文件，损坏时修复它")), 1);
    fixRow->addWidget(CmdFix);

    CmdContact = button(page, "CmdContact", QStringLiteral("联系作者"));
    CmdExit = button(page, "CmdExit", QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdContact);
    buttons->addStretch();
    buttons->addWidget(CmdExit);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(xpgroupbox3);
    layout->addWidget(xpgroupbox2);
    layout->addWidget(xpgroupbox1);
    layout->addLayout(buttons);
    resize(520, 300);

    connect(CmdBack, &QPushButton::clicked, this, [this] { CmdBack_Click(); });
    connect(CmdBackup, &QPushButton::clicked, this, [this] { CmdBackup_Click(); });
    connect(CmdRes, &QPushButton::clicked, this, [this] { CmdRes_Click(); });
    connect(CmdRestore, &QPushButton::clicked, this, [this] { CmdRestore_Click(); });
    connect(CmdFix, &QPushButton::clicked, this, [this] { CmdFix_Click(); });
    connect(CmdContact, &QPushButton::clicked, this, [] { OpenContact(); });
    connect(CmdExit, &QPushButton::clicked, this, &QWidget::close);

    // The last backup folder comes back under the tool's name, kProgramName. CmdBackup_Click saves
    // it only after a backup succeeds, and the box stays empty when none was saved.
    RMe();
    TxtBackPath->setText(settings::GetSetting(QLatin1String(kProgramName), QLatin1String(backup::kSettingSection),
                                              QLatin1String(backup::kSettingKey), QString()));
    // A restore or repair killed half-way left its full-size work file
    // beside the database; no later run would take it up.
    if (const QString system = paths::systemDirPath(); !system.isEmpty())
        RemoveDeadWorkFiles(ModMain::DbFilePathFor(system));
}

// Unlike the constructor's quiet systemDirPath lookup, this one tells the user. Callers return at
// once on "", so the box is shown once per click.
QString FrmMain::databasePath()
{
    const QString system = paths::systemDir();
    if (system.isEmpty()) {
        installError();
        return QString();
    }
    return ModMain::DbFilePathFor(system);
}

// Closing is blocked before the cursor changes. Both are undone in reverse order whether the
// action returns or throws, so an exception never leaves the window unclosable or the wait cursor
// stuck. The exception still reaches the caller.
void FrmMain::busy(const std::function<void()>& action)
{
    // The action owns the database file until it ends: closing the window
    // then would leave work files behind.
    setClosingBlocked(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        action();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        setClosingBlocked(false);
        throw;
    }
    QApplication::restoreOverrideCursor();
    setClosingBlocked(false);
}

void FrmMain::CmdBack_Click()
{
    // An empty folder means the dialog was cancelled, and the box keeps its text.
    const QString folder = ClsDirBrws().BrowseDirectoryOnly(this, QStringLiteral("请选择备份路径"));
    if (!folder.isEmpty())
        TxtBackPath->setText(backup::WithSeparator(folder));
}

// The target name comes from the folder and Now(). The copy is handed to CopyUnderReadLock, which
// may wait up to BusyWaitMs for a program writing the file. Its pump callback processes events
// other than user input for at most 20 ms at a time, so the window keeps painting while clicks
// stay held.
void FrmMain::CmdBackup_Click()
{
    const QString folder = Trim(TxtBackPath->text());
    if (folder.isEmpty()) {
        MsgBox(QStringLiteral("请确定备份到哪个目录!"), mb::Exclamation, title());
        return;
    }
    const QString source = databasePath();
    if (source.isEmpty())
        return;
    const QString target = backup::TargetPath(folder, Now());
    bool ok = false;
    QString lockError;
    busy([&] {
        try {
            ok = backup::CopyUnderReadLock(
                source, [&] { return SafeFilesCopy(this, source, target); }, BusyWaitMs, &lockError,
                [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20); });
        } catch (...) {
            // An exception from the copy is counted as a failed backup, so busy never sees it.
            ok = false;
        }
    });
    if (!ok) {
        // A file that could not be read (busy, foreign, damaged) says why;
        // a copy that failed has already said so itself. The main program
        // keeps the file to itself from its first backup on, until it ends:
        // then waiting longer is no use.
        QString why = lockError;
        // The busy sentence is swapped for the close-Pellory advice only when the main program is
        // the file's user. Another tool's busy text stays as given.
        if (why.startsWith(dbCauseSentence(DbCause::Busy)) && WhoUsesTheFile() == FileUser::MainProgram)
            why = QStringLiteral("Pellory正在使用数据文件，请先关闭Pellory，再进行备份！");
        MsgBox(why.isEmpty() ? QStringLiteral("备份失败!") : QStringLiteral("备份失败!\n") + why, mb::Critical,
               QStringLiteral("错误"));
        return;
    }
    settings::SaveSetting(QLatin1String(kProgramName), QLatin1String(backup::kSettingSection),
                          QLatin1String(backup::kSettingKey), folder);
    MsgBox(QStringLiteral("备份成功!"), mb::Information, QStringLiteral("恭喜"));
}

void FrmMain::CmdRes_Click()
{
    QString fileName;
    // An empty result means no file was chosen, and the restore box keeps its text.
    const QString chosen =
        ClsFileDlg().FileDlgOpen(this, fileName, BackupFilter(), QStringLiteral("查找备份文件"));
    if (!chosen.isEmpty())
        TxtResPath->setText(chosen);
}

void FrmMain::CmdRestore_Click()
{
    // DefaultButton2 makes No the default, so Enter alone never replaces the database.
    if (MsgBox(QStringLiteral("确定要以备份文件替代当前数据文件吗？"), mb::YesNo | mb::Question | mb::DefaultButton2,
               title())
        != mb::Yes)
        return;
    // This check comes before the path checks, so a running program is reported even when the box
    // is empty. RestoreDatabase still takes its own locks, because a program can start after this
    // check.
    if (const FileUser user = WhoUsesTheFile(); user != FileUser::Nobody) {
        MsgBox(FileUserRefusal(user), mb::Exclamation, title());
        return;
    }
    const QString file = Trim(TxtResPath->text());
    if (file.isEmpty()) {
        MsgBox(QStringLiteral("请确定备份文件的位置!"), mb::Exclamation, title());
        return;
    }
    const QString db = databasePath();
    if (db.isEmpty())
        return;
    RestoreResult result;
    busy([&] {
        result = RestoreDatabase(
            file, db, [this](const QString& s, const QString& t) { return SafeFilesCopy(this, s, t); }, Now());
    });
    switch (result.kind) {
    case RestoreResult::Restored:
        MsgBox(QStringLiteral("恢复成功!"), mb::Information, QStringLiteral("恭喜"));
        break;
    // Nobody at this point means the program that held the locks has already ended; it is reported
    // as the main program.
    case RestoreResult::ProgramRunning: {
        // Started between the question and the copy.
        const FileUser user = WhoUsesTheFile();
        MsgBox(FileUserRefusal(user == FileUser::Nobody ? FileUser::MainProgram : user), mb::Exclamation, title());
        break;
    }
    case RestoreResult::CopyFailed:
        MsgBox(QStringLiteral("恢复失败!"), mb::Critical, QStringLiteral("错误"));
        break;
    // For Refused and ReplaceFailed, RestoreDatabase has already removed its work file and kept
    // the old file's journal in place, so the message says nothing changed.
    case RestoreResult::Refused:
    case RestoreResult::ReplaceFailed:
        MsgBox(QStringLiteral("恢复失败!") + QStringLiteral("\n\n") + result.reason + QStringLiteral("\n数据文件没有改动。"),
               mb::Critical, QStringLiteral("错误"));
        break;
    }
}

void FrmMain::CmdFix_Click()
{
    const QString db = databasePath();
    if (db.isEmpty())
        return;
    RepairResult result;
    busy([&] { result = RepairDb(db, Now()); });
    // The icon shows the outcome. Intact or Repaired with no lost rows gets Information. Repaired
    // with, say, 3 rows lost, or a loss that cannot be counted, gets Exclamation. Busy and a
    // running program also get Exclamation, and every other kind gets Critical.
    int icon = mb::Critical;
    switch (result.kind) {
    case RepairResult::Intact:
    case RepairResult::Repaired:
        icon = result.totalLost() > 0 || result.lostUnknown() ? mb::Exclamation : mb::Information;
        break;
    case RepairResult::Busy:
    case RepairResult::ProgramRunning: icon = mb::Exclamation; break;
    case RepairResult::Missing:
    case RepairResult::Unopenable:
    case RepairResult::Failed:
    case RepairResult::Unusable:
    case RepairResult::Refused: icon = mb::Critical; break;
    }
    // Another copy of the tool at work is not the main program.
    if (result.kind == RepairResult::ProgramRunning && WhoUsesTheFile() == FileUser::OtherTool) {
        MsgBox(FileUserRefusal(FileUser::OtherTool), icon, title());
        return;
    }
    MsgBox(RepairMessage(result), icon, title());
}

} // namespace pellory::backuptool
