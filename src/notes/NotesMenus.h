#pragma once
// Openers of the personal-notes lists for the main window's menus (and its
// plan and memo reminder panels, which open the same lists).
namespace pellory {

class MDIMain;
class FrmPersonalList;
enum class NoteKind;

namespace notes {

// Shows the one list of that kind in the main window, loading it first when
// it was not open; returns it.
FrmPersonalList* ShowList(MDIMain& main, NoteKind kind);

// Gives menuPlan, menuMemo and menuNote their lists, and the plan and memo
// reminder panels their counts.
void WireMenus();

} // namespace notes
} // namespace pellory
