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
    : main_(QLatin1String(ModMain::kProgramName)), update_(QLatin1String(kUpdateProgramName))
{
}

bool ProgramsGuard::acquire()
{
    if (held())
        return true;
    failure_.clear();
    if (!main_.tryLock() || !update_.tryLock() || MainWindowFound()) {
        failure_ = !main_.failure().isEmpty() ? main_.failure() : update_.failure();
        release();
        return false;
    }
    return true;
}

void ProgramsGuard::release()
{
    main_.unlock();
    update_.unlock();
}

bool AnyProgramRunning()
{
    // A lock file that cannot be made (a folder nothing can be written
    // into) is no program running: the step that needs the folder says so.
    ProgramsGuard guard;
    return !guard.acquire() && guard.failure().isEmpty();
}

} // namespace pellory::backuptool
