#include "backuptool/ProgramsGuard.h"

#include "core/ModMain.h"
#include "platform/SettingsStore.h"

namespace pellory::backuptool {

bool MainWindowFound()
{
    const QString caption = settings::GetSetting(QLatin1String(ModMain::kProgramName), QStringLiteral("AppTitle"),
                                                 QStringLiteral("MDIMain"), QString());
    return windows::FindWindow(QLatin1String(ModMain::kMainWindowClass), caption);
}

ProgramsGuard::ProgramsGuard()
    : main_(QLatin1String(ModMain::kProgramName)), update_(QLatin1String(kUpdateProgramName)),
      tool_(QLatin1String(kToolWorkName))
{
}

bool ProgramsGuard::acquire()
{
    if (held())
        return true;
    failure_.clear();
    user_ = FileUser::Nobody;
    // Another copy of the tool at work holds the programs' locks too: it is
    // asked first, so that it is not taken for a running program.
    const std::pair<windows::InstanceLock*, FileUser> locks[] = {
        {&tool_, FileUser::OtherTool}, {&main_, FileUser::MainProgram}, {&update_, FileUser::UpdateProgram}};
    for (const auto& [lock, user] : locks) {
        if (lock->tryLock())
            continue;
        failure_ = lock->failure();
        if (failure_.isEmpty())
            user_ = user;
        release();
        return false;
    }
    if (MainWindowFound()) {
        user_ = FileUser::MainProgram;
        release();
        return false;
    }
    return true;
}

void ProgramsGuard::release()
{
    main_.unlock();
    update_.unlock();
    tool_.unlock();
}

FileUser WhoUsesTheFile()
{
    // A lock file that cannot be made (a folder nothing can be written
    // into) is no program running: the step that needs the folder says so.
    ProgramsGuard guard;
    guard.acquire();
    return guard.user();
}

bool AnyProgramRunning()
{
    return WhoUsesTheFile() != FileUser::Nobody;
}

QString FileUserRefusal(FileUser user)
{
    switch (user) {
    case FileUser::OtherTool:
        return QStringLiteral("另一个Trobisk正在恢复或修复数据文件，请等它完成后再试！");
    case FileUser::MainProgram:
    case FileUser::UpdateProgram:
        return QStringLiteral("请先关闭Pellory！");
    case FileUser::Nobody: break;
    }
    return QString();
}

} // namespace pellory::backuptool
