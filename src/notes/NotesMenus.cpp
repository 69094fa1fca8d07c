/*
 * Opens the personal-notes lists through the main window's ShowSingle, running Form_Load only on a
 * list that is not loaded yet, and registers the three menu entries and the plan and memo reminder
 * counts with MDIMain.
 */
#include "notes/NotesMenus.h"

#include "core/ClsMain.h"
#include "core/MDIMain.h"
#include "notes/FrmPersonalList.h"
#include "notes/NoteStore.h"

namespace pellory::notes {

FrmPersonalList* ShowList(MDIMain& main, NoteKind kind)
{
    auto* list = static_cast<FrmPersonalList*>(main.ShowSingle(
        FrmPersonalList::NameOf(kind), [kind] {
            auto* w = new FrmPersonalList(kind);
            w->setAttribute(Qt::WA_DeleteOnClose);
            return w;
        }));
    // A list already loaded is returned as it is, so opening it again from a menu keeps its
    // current filters and rows.
    if (list->IsLoaded())
        return list;
    try {
        list->Form_Load();
    } catch (...) {
        // A list that could not load is not left behind half made.
        placedWidget(list)->close();
        // The error is rethrown after the close so the caller's handler still reports it.
        throw;
    }
    return list;
}

void WireMenus()
{
    MDIMain::WireMenu(QStringLiteral("menuPlan"), [](MDIMain& main) { ShowList(main, NoteKind::Plan); });
    MDIMain::WireMenu(QStringLiteral("menuMemo"), [](MDIMain& main) { ShowList(main, NoteKind::Memo); });
    MDIMain::WireMenu(QStringLiteral("menuNote"), [](MDIMain& main) { ShowList(main, NoteKind::Note); });
    MDIMain::WireReminder(5, [] { return NoteStore::RemindersDue(NoteKind::Plan); });
    MDIMain::WireReminder(6, [] { return NoteStore::RemindersDue(NoteKind::Memo); });
}

} // namespace pellory::notes
