/*
 * Opens the loan windows from the main window's menus. ShowLoanList keeps one list window per kind
 * and reuses it while it exists. ShowNewLoan opens a modal window to add one loan. WireMenus binds
 * the four menu names to these openers.
 */
#include "debts/DebtMenus.h"

#include "core/ClsMainBase.h"
#include "core/MDIMain.h"
#include "debts/FrmDebt.h"
#include "debts/FrmDebtDtl.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

namespace pellory::debts {

FrmDebt* ShowLoanList(DebtKind kind, QMdiArea* area)
{
    // Slot 0 holds the borrowed list and slot 1 the lent list. A QPointer turns null when its
    // window is deleted on close, so the next call builds a new list.
    static QPointer<FrmDebt> shared[2];
    QPointer<FrmDebt>& slot = shared[kind == DebtKind::Borrowed ? 0 : 1];
    // When BringBack accepts the slot's window, that existing window is returned and no new one is
    // made.
    if (BringBack(slot))
        return slot;
    auto* list = new FrmDebt(kind);
    list->setAttribute(Qt::WA_DeleteOnClose);
    if (area)
        area->addSubWindow(list)->setAttribute(Qt::WA_DeleteOnClose);
    try {
        list->Form_Load();
    } catch (...) {
        delete placedWidget(list);
        throw;
    }
    placedWidget(list)->show();
    slot = list;
    return list;
}

bool ShowNewLoan(DebtKind kind)
{
    // The window is owned here and freed when this function returns, after exec(); SaveOK is read
    // before that.
    auto w = std::make_unique<FrmDebtDtl>(kind, MDIMain::loaded());
    w->setWindowTitle(QString::fromUtf8(Twin(kind).wizardCaption));
    w->EditMode = 0;
    w->exec();
    return w->SaveOK;
}

void WireMenus()
{
    MDIMain::WireMenu(QStringLiteral("menuDebt"),
                      [](MDIMain& main) { ShowLoanList(DebtKind::Borrowed, main.mdiArea); });
    MDIMain::WireMenu(QStringLiteral("menuDbt"), [](MDIMain& main) { ShowLoanList(DebtKind::Lent, main.mdiArea); });
    MDIMain::WireMenu(QStringLiteral("menuWDebt"), [](MDIMain&) { ShowNewLoan(DebtKind::Borrowed); });
    MDIMain::WireMenu(QStringLiteral("menuWDbt"), [](MDIMain&) { ShowNewLoan(DebtKind::Lent); });
}

} // namespace pellory::debts
