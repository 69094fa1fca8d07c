#include "updater/FrmMain.h"

#include "core/ClsMainBase.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "updater/ModUpdate.h"
#include "updater/UpList.h"
#include "updater/UpdateItems.h"
#include "updater/UpdateStore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace pellory {

namespace {

const QString kTick = QStringLiteral("√");

QLabel* stepMark(QWidget* parent, const char* name)
{
    QLabel* mark = NewLabel(parent, name, kTick);
    QFont f = mark->font();
    f.setBold(true);
    mark->setFont(f);
    mark->setStyleSheet(QStringLiteral("color: green"));
    return mark;
}

QString itemName(int number, const QString& fileName)
{
    return QStringLiteral("第%1项（%2）").arg(number).arg(fileName);
}

// While a run is under way: the wait cursor, the buttons off and the window
// kept open, each undone on every way out of the run.
class RunScope {
public:
    RunScope(FrmMain& window, bool& running) : window_(window), running_(running)
    {
        running_ = true;
        window_.setClosingBlocked(true);
        for (QWidget* w : buttons())
            w->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~RunScope()
    {
        QApplication::restoreOverrideCursor();
        for (QWidget* w : buttons())
            w->setEnabled(true);
        window_.setClosingBlocked(false);
        running_ = false;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    QList<QWidget*> buttons() const
    {
        // Exit and close stay on: they ask whether to stop the run.
        return {window_.BtnUpdate, window_.CmdContact, window_.CmdVisitWeb};
    }
    FrmMain& window_;
    bool& running_;
};

} // namespace

FrmMain::FrmMain(QWidget* parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QString::fromUtf16(ModUpdate::kTitle));
    setCloseQuestion(QStringLiteral("确定退出系统在线升级吗？"));

    QWidget* page = body();

    xpgroupbox3 = new QGroupBox(QStringLiteral("1.服务器地址"), page);
    xpgroupbox3->setObjectName(QStringLiteral("xpgroupbox3"));
    LblPath = NewLabel(xpgroupbox3, "LblPath", QStringLiteral("路径:"));
    TxtBackPath = new QLineEdit(xpgroupbox3);
    TxtBackPath->setObjectName(QStringLiteral("TxtBackPath"));
    TxtBackPath->setReadOnly(true);
    TxtBackPath->setAccessibleName(QStringLiteral("路径:"));
    LblPath->setBuddy(TxtBackPath);
    LblA = stepMark(xpgroupbox3, "LblA");
    auto* row1 = new QHBoxLayout(xpgroupbox3);
    row1->addWidget(LblPath);
    row1->addWidget(TxtBackPath, 1);
    row1->addWidget(LblA);

    xpgroupbox2 = new QGroupBox(QStringLiteral("2.分析下载更新列表"), page);
    xpgroupbox2->setObjectName(QStringLiteral("xpgroupbox2"));
    QLabel* analyse = NewLabel(xpgroupbox2, "LblAnalyse", QStringLiteral("分析更新列表"));
    LblB = stepMark(xpgroupbox2, "LblB");
    LstSQL = new QListWidget(xpgroupbox2);
    LstSQL->setObjectName(QStringLiteral("LstSQL"));
    LstSQL->setAccessibleName(QStringLiteral("分析更新列表"));
    LstSQL->setMaximumHeight(70);
    auto* row2 = new QGridLayout(xpgroupbox2);
    row2->addWidget(analyse, 0, 0);
    row2->addWidget(LblB, 0, 1, Qt::AlignRight);
    row2->addWidget(LstSQL, 1, 0, 1, 2);

    xpgroupbox1 = new QGroupBox(QStringLiteral("3.下载更新文件"), page);
    xpgroupbox1->setObjectName(QStringLiteral("xpgroupbox1"));
    GrdData = new FlexGrid(xpgroupbox1);
    GrdData->setObjectName(QStringLiteral("GrdData"));
    GrdData->setAccessibleName(QStringLiteral("下载更新文件"));
    auto* row3 = new QVBoxLayout(xpgroupbox1);
    row3->addWidget(GrdData);

    xpgroupbox4 = new QGroupBox(QStringLiteral("4.更新文件"), page);
    xpgroupbox4->setObjectName(QStringLiteral("xpgroupbox4"));
    QLabel* files = NewLabel(xpgroupbox4, "LblFiles", QStringLiteral("更新系统文件"));
    LblC = stepMark(xpgroupbox4, "LblC");
    auto* row4 = new QHBoxLayout(xpgroupbox4);
    row4->addWidget(files, 1);
    row4->addWidget(LblC);

    const auto button = [page](const char* name, const QString& text) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    BtnUpdate = button("BtnUpdate", QStringLiteral("在线升级"));
    CmdContact = button("CmdContact", QStringLiteral("联系作者"));
    CmdVisitWeb = button("CmdVisitWeb", QStringLiteral("访问网站"));
    CmdExit = button("CmdExit", QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnUpdate);
    buttons->addStretch(1);
    buttons->addWidget(CmdContact);
    buttons->addWidget(CmdVisitWeb);
    buttons->addWidget(CmdExit);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(xpgroupbox3);
    layout->addWidget(xpgroupbox2);
    layout->addWidget(xpgroupbox1, 1);
    layout->addWidget(xpgroupbox4);
    layout->addLayout(buttons);

    connect(BtnUpdate, &QPushButton::clicked, this, [this] { BtnUpdate_Click(); });
    connect(CmdContact, &QPushButton::clicked, this, &FrmMain::CmdContact_Click);
    connect(CmdVisitWeb, &QPushButton::clicked, this, &FrmMain::CmdVisitWeb_Click);
    connect(CmdExit, &QPushButton::clicked, this, &QWidget::close);

    resize(560, 540);

    // Load.
    LblA->hide();
    LblB->hide();
    LblC->hide();
    iniGrddata();
    RMe();
    try {
        ModUpdate::GetWebUrls();
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("无法读取升级地址：") + e.description(), mb::Exclamation);
    }
    TxtBackPath->setText(ModUpdate::UpdateListBase);
}

void FrmMain::iniGrddata()
{
    ClsMainBase& cls = ModUpdate::MainCls();
    cls.SetGridHead(*GrdData, {QString(), QStringLiteral("文件名称"), QStringLiteral("是否完成"), QString(), QString()});
    cls.SetGridColWidth(*GrdData, {0, 5700, 1000, 0, 0});
    GrdData->setRows(1);
}

void FrmMain::InsertRow(int number, const QString& address, const QString& fileName, const QString& destination,
                        const QString& registerFlag)
{
    const int row = GrdData->Rows();
    GrdData->setRows(row + 1);
    GrdData->setRow(row);
    GrdData->setTextMatrix(row, 0, QString::number(number));
    GrdData->setTextMatrix(row, 1, address);
    GrdData->setTextMatrix(row, 2, fileName);
    GrdData->setTextMatrix(row, 3, QString());
    GrdData->setTextMatrix(row, 4, destination);
    GrdData->setTextMatrix(row, 5, registerFlag);
}

void FrmMain::MarkRow(int row)
{
    GrdData->setTextMatrix(row, 3, kTick);
}

DownloadResult FrmMain::GetFileFromWeb(const QString& address, const QString& fileName, const QString& folder)
{
    return downloadService().fetch(QUrl(address), folder + fileName, DownloadTimeoutMs);
}

void FrmMain::UpdateList(const QString& listPath)
{
    items_ = UpdateItems();
    // Grid row r shows the r-th file item of this list.
    GrdData->setRows(1);
    const std::optional<UpList> list = UpList::Load(listPath);
    if (!list)
        return;
    LstSQL->clear();
    const ClsMainBase& cls = ModUpdate::MainCls();
    const UpdateFolders folders{paths::appDir(), cls.GetWinPath(), cls.GetSystemPath()};
    items_ = ReadUpdateItems(*list, folders);
    for (const StatementItem& s : items_.statements)
        LstSQL->addItem(s.sql);
    for (const FileItem& f : items_.files)
        InsertRow(f.number, f.sourcePath, f.fileName, f.destination, f.registerFlag);
}

void FrmMain::yield()
{
    repaint();
    QCoreApplication::processEvents();
}

FrmMain::RunResult FrmMain::BtnUpdate_Click()
{
    if (running_)
        return RunResult::NotRun;
    if (MsgBox(QStringLiteral("请您确保系统现在能够连接Internet，确定？"), mb::YesNo | mb::Question) != mb::Yes)
        return RunResult::NotRun;
    Outcome outcome;
    stopping_ = false;
    {
        RunScope scope(*this, running_);
        try {
            outcome = run();
        } catch (const DbError& e) {
            outcome = {RunResult::Failed, QStringLiteral("系统升级没有完成：\n") + e.description(), mb::Critical,
                       QStringLiteral("错误")};
        } catch (const std::exception& e) {
            outcome = {RunResult::Failed, QStringLiteral("系统升级没有完成：\n") + QString::fromLocal8Bit(e.what()),
                       mb::Critical, QStringLiteral("错误")};
        }
    }
    // The list, its files and its statements have been used: another run
    // from this window would repeat them. A list that could not be had has
    // done nothing, and may be tried again.
    if (outcome.result != RunResult::ListFailed && outcome.result != RunResult::Stopped)
        BtnUpdate->hide();
    MsgBox(outcome.text, outcome.style, outcome.title);
    if (stopping_) {
        // The user asked to close: the question has been answered.
        const QString question = closeQuestion();
        setCloseQuestion(QString());
        reject();
        setCloseQuestion(question);
    }
    stopping_ = false;
    return outcome.result;
}

void FrmMain::closeRefused()
{
    if (!running_ || stopping_)
        return;
    if (MsgBox(QStringLiteral("正在升级，确定要停止升级并退出吗？\n停止后数据库和版本都不会改变。"),
               mb::YesNo | mb::Question | mb::DefaultButton2)
        != mb::Yes)
        return;
    stopping_ = true;
    StopDownloads();
}

FrmMain::Outcome FrmMain::run()
{
    const QString systemDir = ModUpdate::MainCls().GetSystemPath();
    if (systemDir.isEmpty())
        return {RunResult::ListFailed, QStringLiteral("系统安装错误，请重新安装！"), mb::Critical, QString()};

    // The list replaces an earlier one only when it has arrived whole; when
    // it has not, the run ends here: an earlier list's statements have run
    // already and must not run again.
    const DownloadResult list = GetFileFromWeb(ModUpdate::UpdateListBase + QStringLiteral("uplist.ini"),
                                               QStringLiteral("uplist.ini"), systemDir + u'/');
    if (stopping_)
        return stopped();
    if (!list.ok)
        return {RunResult::ListFailed, QStringLiteral("无法下载更新列表，系统没有升级：\n") + list.error, mb::Critical,
                QStringLiteral("错误")};
    LblA->show();
    yield();

    // A list without the version it offers is no update list (a file of
    // another encoding or an error page): say so rather than "up to date".
    const std::optional<UpList> offered = UpList::Load(ModUpdate::ListPath());
    if (!offered || offered->Value(QStringLiteral("SystemVersion"), QStringLiteral("Current")).trimmed().isEmpty())
        return {RunResult::ListFailed, QStringLiteral("无法读取更新列表（其中没有版本号），系统没有升级。"), mb::Critical,
                QStringLiteral("错误")};

    // The version this run updates from: its statements are applied only
    // while the database still records it.
    startVersion_ = UpdateStore::InstalledVersion();
    if (!ModUpdate::NeedUpdate())
        return {RunResult::UpToDate, QStringLiteral("系统已经为最新版本，无需要升级！"), mb::OKOnly, QString()};

    LblB->show();
    yield();
    UpdateList(ModUpdate::ListPath());
    yield();
    return installItems();
}

FrmMain::Outcome FrmMain::stopped()
{
    return {RunResult::Stopped,
            QStringLiteral("升级已停止，版本仍为“%1”，数据库没有改动。").arg(UpdateStore::InstalledVersion()),
            mb::Exclamation, QString()};
}

FrmMain::Outcome FrmMain::installItems()
{
    QStringList failures;
    const QString folder = ModUpdate::DownloadFolder();
    // The folder comes with the programs; one that went missing is made again.
    bool haveFolder = QDir().mkpath(folder);
    if (!haveFolder) {
        failures << QStringLiteral("无法建立下载文件夹：") + QDir::toNativeSeparators(folder);
    } else if (ResolvedInside(paths::appDir(), folder).isEmpty()) {
        // A link in its place would put the downloads wherever it points.
        haveFolder = false;
        failures << QStringLiteral("下载文件夹经由链接指向程序文件夹以外，不能使用：") + QDir::toNativeSeparators(folder);
    }

    // Downloads. Grid row r shows items_.files[r - 1].
    std::vector<bool> fetched(items_.files.size(), false);
    for (std::size_t i = 0; i < items_.files.size(); ++i) {
        yield();
        const FileItem& f = items_.files[i];
        if (!f.refusal.isEmpty()) {
            failures << itemName(f.number, f.fileName) + QStringLiteral("：") + f.refusal;
            continue;
        }
        if (!haveFolder)
            continue;
        if (stopping_)
            return stopped();
        const DownloadResult r = GetFileFromWeb(f.sourcePath, f.fileName, folder);
        if (stopping_)
            return stopped();
        if (!r.ok) {
            failures << itemName(f.number, f.fileName) + QStringLiteral("下载失败：") + r.error;
            continue;
        }
        fetched[i] = true;
        MarkRow(static_cast<int>(i) + 1);
    }

    // Copies. A component marked for registration is copied like any other
    // file: there is no component registry to enter it in.
    yield();
    for (std::size_t i = 0; i < items_.files.size(); ++i) {
        yield();
        if (stopping_)
            return stopped();
        if (!fetched[i])
            continue;
        const FileItem& f = items_.files[i];
        QString error;
        // Judged again now: a link may have been put in the way since the
        // list was read. The write goes to the place judged.
        const QString target = ResolvedInside(f.base, f.destination);
        if (target.isEmpty())
            error = QStringLiteral("目标路径经由链接指向目标文件夹以外，不能写入：") + f.destPath;
        if (target.isEmpty() || !InstallFile(folder + f.fileName, target, &error)) {
            failures << itemName(f.number, f.fileName) + QStringLiteral("复制失败：") + error;
            GrdData->setTextMatrix(static_cast<int>(i) + 1, 3, QString());
        }
    }

    // Statements and the version: only after every file is in place, so
    // that a run that must be repeated never runs them twice.
    yield();
    if (stopping_)
        return stopped();
    const QString installed = UpdateStore::InstalledVersion();
    if (failures.isEmpty()) {
        const UpdateStore::ApplyResult applied
            = UpdateStore::ApplyStatements(items_.statements, ModUpdate::NewVersion, startVersion_);
        if (!applied.ok) {
            const QString where = applied.item > 0 ? QStringLiteral("第%1项语句执行失败，所有语句均已撤销：").arg(applied.item)
                                                   : QStringLiteral("无法记录新版本，所有语句均已撤销：");
            failures << where + applied.error;
        }
    } else if (!items_.statements.empty()) {
        failures << QStringLiteral("因为文件没有全部更新，数据库语句没有执行。");
    }

    if (!failures.isEmpty()) {
        const QString text = QStringLiteral("系统升级没有完成，版本仍为“%1”，下次升级时将重试：\n").arg(installed)
            + failures.join(u'\n');
        return {RunResult::Failed, text, mb::Critical, QStringLiteral("错误")};
    }
    LblC->show();
    yield();
    return {RunResult::Done, QStringLiteral("系统完成升级！"), mb::OKOnly, QStringLiteral("恭喜")};
}

void FrmMain::CmdContact_Click()
{
    OpenContact();
}

void FrmMain::CmdVisitWeb_Click()
{
    // Only a web address: the text comes from the database.
    const QUrl url = QUrl::fromUserInput(Trim(WebSite));
    if (IsDownloadableUrl(url))
        launcher().openUrl(url);
}

} // namespace pellory
