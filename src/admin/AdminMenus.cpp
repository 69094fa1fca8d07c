#include "admin/AdminMenus.h"

#include "admin/FrmBackup.h"
#include "admin/FrmWizard_AddUser.h"
#include "core/MDIMain.h"

namespace pellory::admin {

void WireMenus()
{
    // A fresh wizard per click: several users can be added side by side.
    MDIMain::WireMenu(QStringLiteral("menuAddUser"), [](MDIMain& main) { main.ShowNew(new FrmWizard_AddUser); });
    MDIMain::WireMenu(QStringLiteral("mnuBackup"), [](MDIMain& main) { main.ShowModal(new FrmBackup(&main)); });
}

} // namespace pellory::admin
