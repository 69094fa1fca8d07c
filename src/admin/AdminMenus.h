#pragma once
// Gives the main window's user administration items their windows.
#include <QString>

class QLineEdit;

namespace pellory {
class MDIMain;
class frmGroup;
} // namespace pellory

namespace pellory::admin {

// Wires the items whose windows this library holds; call once at start,
// before or after the main window loads.
void WireMenus();

// Shows the one group window in the main window, in mode "BS" (browse) or
// "SL" (pick into target).
frmGroup* ShowGroup(MDIMain& main, const QString& mode, QLineEdit* target = nullptr);

} // namespace pellory::admin
