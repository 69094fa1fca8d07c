#include "admin/AdminMenus.h"

#include "admin/FrmBackup.h"
#include "admin/FrmWizard_AddUser.h"
#include "admin/frmGroup.h"
#include "admin/frmSysUserPSW.h"
#include "admin/frmUsrRight.h"
#include "core/MDIMain.h"

#include <QLineEdit>

namespace pellory::admin {

void WireMenus()
{
    // A fresh wizard per click: several users can be added side by side.
    MDIMain::WireMenu(QStringLiteral("menuAddUser"), [](MDIMain& main) { main.ShowNew(new FrmWizard_AddUser); });
    // One window each, children of the main window, so that the next
    // sign-in closes them with the other data windows.
    MDIMain::WireMenu(QStringLiteral("menuGroup"), [](MDIMain& main) { ShowGroup(main, QStringLiteral("BS")); });
    MDIMain::WireMenu(QStringLiteral("menuRight"), [](MDIMain& main) {
        main.ShowSingle(QStringLiteral("frmUsrRight"), [] { return new frmUsrRight; });
    });
    MDIMain::WireMenu(QStringLiteral("menuChgPWD"), [](MDIMain& main) {
        main.ShowSingle(QStringLiteral("frmSysUserPSW"), [] { return new frmSysUserPSW; });
    });
    MDIMain::WireMenu(QStringLiteral("mnuBackup"), [](MDIMain& main) { main.ShowModal(new FrmBackup(&main)); });
}

frmGroup* ShowGroup(MDIMain& main, const QString& mode, QLineEdit* target)
{
    auto* window = static_cast<frmGroup*>(main.ShowSingle(QStringLiteral("frmGroup"), [] { return new frmGroup; }));
    // The one window keeps its mode between openings: each opener says its own.
    window->ShowMode = mode;
    window->PickTarget = target;
    return window;
}

} // namespace pellory::admin
