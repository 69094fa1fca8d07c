// The main program. Start-up (single-instance check, splash, the shared
// database connection) is ModMain::Main; the event loop runs what follows.
#include "admin/AdminMenus.h"
#include "core/Globals.h"
#include "core/MDIMain.h"
#include "core/ModMain.h"
#include "debts/DebtMenus.h"
#include "ledger/LedgerMenus.h"
#include "notes/NotesMenus.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

#include <QIcon>

using namespace pellory;

int main(int argc, char** argv)
{
    Application app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(ModMain::kProgramName));
    QCoreApplication::setApplicationVersion(QLatin1String(ModMain::kVersion));
    setAppTitle(QStringLiteral("Pellory"));
    // Every window, the MDI children included, carries the program's own icon.
    app.setWindowIcon(QIcon(paths::appDir() + QStringLiteral("/IMG/login.png")));
    // Standard buttons read 是(&Y) and 否(&N), as every other text of the program.
    installQtChineseTranslation(&app);

    // The menu items whose windows live outside the core get them here.
    admin::WireMenus();
    ledger::WireMenus();
    notes::WireMenus();
    debts::WireMenus();
    switch (ModMain::Main()) {
    case ModMain::StartResult::Running: break;
    case ModMain::StartResult::AnotherCopy: return 0;
    case ModMain::StartResult::InstallError:
    case ModMain::StartResult::StartError: return 1;
    }
    const int rc = QCoreApplication::exec();
    MDIMain::unload();
    DbConnection.Close();
    ModMain::EndInstance();
    return rc;
}
