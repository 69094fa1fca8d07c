/*
 * Gives the main window's ledger menu items their windows and holds the helpers those windows
 * share. WireMenus hands MDIMain one opener per menu object name. The daily openers build a fresh
 * window on every call through ShowLoaded, while ShowEnOut and ShowSum each keep one
 * function-local QPointer so repeated clicks reach the same window. PlaceWindow sizes and centres
 * a window, and FillKeyedLists and SelectedKey keep a visible name box and a hidden key list
 * matched by position.
 */
#include "ledger/LedgerMenus.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "ledger/FrmAccount.h"
#include "ledger/FrmAnalysis.h"
#include "ledger/FrmEnOut.h"
#include "ledger/FrmInOutTotals.h"
#include "ledger/FrmRestore.h"
#include "ledger/FrmSUM.h"
#include "ledger/FrmShow.h"
#include "ledger/FrmWizardInOut.h"
#include "ledger/ModFunction.h"
#include "core/MDIMain.h"
#include "platform/Twips.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGuiApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>

namespace pellory::ledger {

namespace {

// The search starts at the parent, so a QMainWindow passed in is never returned as its own
// container; nullptr when no ancestor is a QMainWindow.
QMainWindow* mainWindowOf(QWidget* window)
{
    for (QWidget* w = window->parentWidget(); w; w = w->parentWidget())
        if (auto* main = qobject_cast<QMainWindow*>(w))
            return main;
    return nullptr;
}

} // namespace

void WireMenus()
{
    struct Item {
        const char* name;
        MDIMain::Opener open;
    };
    // Each opener gets the main window, so the MDI windows open as children of its mdiArea while
    // the modal code windows ignore it.
    const Item items[] = {
        // Base data: the code windows are modal; the account list is one window.
        {"menuBank", [](MDIMain&) { ModFunction::ShowBankInfo(); }},
        {"menuAccountType", [](MDIMain&) { ModFunction::ShowAccountTypeInfo(); }},
        {"menuType", [](MDIMain&) { ModFunction::ShowCurrencyInfo(); }},
        {"menuEntry", [](MDIMain&) { ModFunction::ShowIncomeItemInfo(); }},
        {"menuPayOUT", [](MDIMain&) { ModFunction::ShowExpenseItemInfo(); }},
        {"menuAccount", [](MDIMain& main) { ModFunction::ShowAccountList(main.mdiArea); }},
        // Daily windows and wizards: a new window per click.
        {"mnuEntry", [](MDIMain& main) { ShowEntry(main.mdiArea); }},
        {"mnuPayOUT", [](MDIMain& main) { ShowPayOUT(main.mdiArea); }},
        {"mnuWentry", [](MDIMain& main) { ShowWizardEntry(main.mdiArea); }},
        {"menuWout", [](MDIMain& main) { ShowWizardOut(main.mdiArea); }},
        // Reports: the asset overview is modal; the analysis chart is one window.
        {"mnuFund", [](MDIMain& main) { ShowAssetOverview(&main); }},
        {"mnuAnalysis", [](MDIMain& main) { ShowAnalysis(main.mdiArea); }},
        // Statistics over a date range and the filtered record list: one each.
        {"menuEnOUT", [](MDIMain& main) { ShowEnOut(main.mdiArea); }},
        {"menuSUM", [](MDIMain& main) { ShowSum(main.mdiArea); }},
    };
    for (const Item& item : items)
        MDIMain::WireMenu(QLatin1String(item.name), item.open);
    // The restore window reaches FrmAccount through this assignable hook, set once here together
    // with the menus.
    FrmAccount::RestoreDialog() = &FrmRestore::Run;
}

FrmInOutTotals* ShowEntry(QMdiArea* area)
{
    return ShowLoaded(new FrmInOutTotals(RecordKind::Entry), area);
}

FrmInOutTotals* ShowPayOUT(QMdiArea* area)
{
    return ShowLoaded(new FrmInOutTotals(RecordKind::Out), area);
}

FrmWizardInOut* ShowWizardEntry(QMdiArea* area)
{
    return ShowLoaded(new FrmWizardInOut(RecordKind::Entry), area);
}

FrmWizardInOut* ShowWizardOut(QMdiArea* area)
{
    return ShowLoaded(new FrmWizardInOut(RecordKind::Out), area);
}

namespace {

// The one window of a kind that the menu shows: brought back when it is
// open, loaded and shown otherwise.
template <class Window>
Window* ShowShared(QPointer<Window>& shared, QMdiArea* area)
{
    // When BringBack(shared) is true the existing window is returned untouched; otherwise a new
    // one is loaded and stored in shared.
    if (BringBack(shared))
        return shared;
    shared = ShowLoaded(new Window, area);
    return shared;
}

} // namespace

FrmEnOut* ShowEnOut(QMdiArea* area)
{
    // ShowLoaded sets WA_DeleteOnClose, and QPointer becomes null once that window is deleted, so
    // the next call after a close opens a new window.
    static QPointer<FrmEnOut> shared;
    return ShowShared(shared, area);
}

FrmSUM* ShowSum(QMdiArea* area)
{
    static QPointer<FrmSUM> shared;
    return ShowShared(shared, area);
}

void PlaceWindow(QWidget* window, int widthTwips, int heightTwips)
{
    QWidget* placed = placedWidget(window);
    auto* sub = qobject_cast<QMdiSubWindow*>(placed);
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    // With no screen at all, available is an invalid QRect, and neither the screen bound nor the
    // screen centring applies.
    const QScreen* screen = placed->screen() ? placed->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // boundedTo takes the smaller width and height separately: 600x400 pixels against an available
    // 1366x500 stays 600x400, then against a 500x300 viewport becomes 500x300.
    QSize size(twips::toPixels(widthTwips), twips::toPixels(heightTwips));
    if (available.isValid())
        size = size.boundedTo(available.size());
    // The viewport of a hidden MDI area is not used as a bound.
    if (area && area->isVisible())
        size = size.boundedTo(area->viewport()->size());
    placed->resize(size);
    // Centring prefers an enclosing main window, then the MDI area, then the middle of the screen,
    // using the size already bounded.
    if (QMainWindow* main = mainWindowOf(placed))
        MainCls().CenterForm(main, window);
    else if (area)
        MainCls().CenterForm(area, window);
    else if (available.isValid())
        placed->move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

void FillKeyedLists(QComboBox& names, QListWidget& keys, const Recordset& rs)
{
    // Only the name box is blocked, for the whole function, so clearing, adding and setting index
    // 0 fire no currentIndexChanged; the key list still signals.
    const QSignalBlocker quiet(names);
    names.clear();
    keys.clear();
    MessagePump pump;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        pump.run();
        // Both lists grow in the same step, so index r of names and row r of keys come from the
        // same record, which SelectedKey relies on.
        keys.addItem(MainCls().NulltoStr(rs.at(r, 0)));
        names.addItem(MainCls().NulltoStr(rs.at(r, 1)));
    }
    // With no rows both lists stay empty and unselected, and SelectedKey then returns "".
    if (names.count() > 0) {
        names.setCurrentIndex(0);
        keys.setCurrentRow(0);
    }
}

QString SelectedKey(const QComboBox& names, const QListWidget& keys)
{
    const int index = names.currentIndex();
    // A currentIndex of -1 (nothing selected) or one beyond the key list gives "".
    if (index < 0 || index >= keys.count())
        return QString();
    return keys.item(index)->text();
}


QDateEdit* NewQueryDateBox(QWidget* parent, const char* name, const char* tip)
{
    auto* box = Named(new QDateEdit(parent), name, tip);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    box->setKeyboardTracking(false);
    return box;
}

} // namespace pellory::ledger
