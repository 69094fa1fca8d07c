/*
 * Starts the update program and keeps its module state. Main takes a single-instance lock, opens
 * the database connection through ConnectDb, shows the update window modally and closes the
 * connection once the window is gone. ConnectDb builds the database path and connection string
 * from the system folder that the shared MainCls object reports, and FailureText turns an open
 * failure into a sentence the user can act on. NeedUpdate reads the list in the system folder into
 * NewVersion and compares it with the installed version. GetWebUrls refreshes UpdateListBase and
 * WebSite from the store.
 */
#include "updater/ModUpdate.h"

#include "core/Globals.h"
#include "core/ModMain.h"
#include "core/Schema.h"
#include "platform/DbCause.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/WindowFinder.h"
#include "updater/FrmMain.h"
#include "updater/UpList.h"
#include "updater/UpdateStore.h"
#include "updater/VersionCompare.h"

#include <QDir>

namespace pellory::ModUpdate {

QString UpdateListBase;
QString NewVersion;

ClsMainBase& MainCls()
{
    // A function-local static is built on the first call, and every later caller shares that one
    // object.
    static ClsMainBase cls;
    return cls;
}

bool ConnectDb()
{
    const QString dir = MainCls().GetSystemPath();
    if (dir.isEmpty()) {
        MsgBox(QStringLiteral("系统安装错误，请重新安装！"), mb::Critical);
        return false;
    }
    DbFilePath = ModMain::DbFilePathFor(dir);
    ConnString = schema::connStringFor(DbFilePath);
    try {
        DbConnection.ConnectionString = ConnString;
        DbConnection.Open();
        return true;
    } catch (const DbError& e) {
        DbConnection.Close();
        MsgBox(QStringLiteral("无法打开数据库，不能升级：") + QDir::toNativeSeparators(DbFilePath) + u'\n'
                   + FailureText(e),
               mb::Critical);
        return false;
    }
}

QString FailureText(const DbError& e)
{
    // The main-program check applies only to a busy file. A failed tryLock with no failure text
    // means another process holds the main program's lock. A failure text means the lock itself
    // could not be checked, so the general text is used.
    if (dbCauseOf(e) == DbCause::Busy) {
        // Its single-instance lock tells whether the main program runs.
        windows::InstanceLock main{QLatin1String(ModMain::kProgramName)};
        if (!main.tryLock() && main.failure().isEmpty())
            return QStringLiteral("Pellory正在使用数据文件，请先关闭Pellory，再进行在线升级！\n") + QString::fromUtf16(kDbDetailLead)
                + e.description();
    }
    return dbFailureText(e);
}

void CloseDb()
{
    DbConnection.Close();
}

QString GetWebUrls()
{
    UpdateListBase = UpdateStore::UpdateListBase();
    WebSite = UpdateStore::WebSite();
    return UpdateListBase;
}

QString ListPath()
{
    const QString dir = MainCls().GetSystemPath();
    return dir.isEmpty() ? QString() : ModMain::FileIn(dir, QStringLiteral("uplist.ini"));
}

QString DownloadFolder()
{
    return ModMain::FileIn(paths::appDir(), QStringLiteral("Update")) + u'/';
}

bool NeedUpdate()
{
    const QString path = ListPath();
    if (path.isEmpty())
        return false;
    // An unreadable list returns false and leaves NewVersion as the last successful read set it.
    const std::optional<UpList> list = UpList::Load(path);
    if (!list)
        return false;
    // A list without SystemVersion/Current offers "0".
    NewVersion = list->Value(QStringLiteral("SystemVersion"), QStringLiteral("Current"), QStringLiteral("0"));
    return IsNewerVersion(NewVersion, UpdateStore::InstalledVersion());
}

int Main()
{
    // Held for the whole run: the backup tool will not restore or repair the
    // database under a running update.
    windows::InstanceLock running{QLatin1String(kProgramName)};
    if (!running.tryLock()) {
        // Two runs of one update list would apply its statements twice.
        MsgBox(running.failure().isEmpty()
                   ? QStringLiteral("系统在线升级已经在运行，不能同时运行两个！")
                   : QStringLiteral("无法确认系统在线升级是否已在运行，不能升级。\n") + dbCauseSentence(DbCause::Folder)
                         + QStringLiteral("\n(") + running.failure() + u')',
               mb::Exclamation, QString::fromUtf16(kTitle));
        return 1;
    }
    if (!ConnectDb())
        return 1;
    {
        // The window lives in its own scope so that it is destroyed before CloseDb closes the
        // connection it used.
        FrmMain window;
        window.exec();
    }
    CloseDb();
    return 0;
}

} // namespace pellory::ModUpdate
