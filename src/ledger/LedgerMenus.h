#pragma once
// Openers of the ledger's daily windows (account income, account expense)
// and its two record wizards, for the main window's menus; and what these
// windows share: placing a window on the screen and filling a list of names
// with its hidden twin list of keys.
#include "core/ClsMainBase.h"

#include <QMdiArea>
#include <QString>

class QComboBox;
class QDateEdit;
class QListWidget;
class QMdiArea;
class QWidget;

namespace pellory {

class FrmEnOut;
class FrmInOutTotals;
class FrmSUM;
class FrmWizardInOut;

namespace ledger {

// Each opens a new window per call, not modal, as a child of area when one is
// given (a top-level window otherwise); the window deletes itself on close.
// 账户收入: month totals per income item of one account.
FrmInOutTotals* ShowEntry(QMdiArea* area = nullptr);
// 账户支出: month totals per expense item of one account.
FrmInOutTotals* ShowPayOUT(QMdiArea* area = nullptr);
// 新增一条账户收入记录 / 新增一条账户支出记录.
FrmWizardInOut* ShowWizardEntry(QMdiArea* area = nullptr);
FrmWizardInOut* ShowWizardOut(QMdiArea* area = nullptr);
// 账户统计信息 and 账户收支明细: one shared window each, loaded when it is not
// open and brought to the front when it is.
FrmEnOut* ShowEnOut(QMdiArea* area = nullptr);
FrmSUM* ShowSum(QMdiArea* area = nullptr);

// Shows a fresh window that deletes itself on close, as a child of area when
// one is given, loading it first so it opens with its lists filled. A window
// that cannot load is not left behind half made.
template <class Window>
Window* ShowLoaded(Window* window, QMdiArea* area)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (area)
        area->addSubWindow(window)->setAttribute(Qt::WA_DeleteOnClose);
    try {
        window->Form_Load();
    } catch (...) {
        delete placedWidget(window);
        throw;
    }
    placedWidget(window)->show();
    return window;
}

// Gives the main window's menu items their ledger windows.
void WireMenus();

// Gives window (or its MDI sub-window) its design size in twips, cut to what
// the screen and the MDI area can show, and centres it in the main window,
// or on the screen when it has none.
void PlaceWindow(QWidget* window, int widthTwips, int heightTwips);

// Fills names with field 1 and keys with field 0 of (key, name) rows, both
// trimmed, and selects the first entry of both when there is one. The name
// list sends no change signals while it fills.
void FillKeyedLists(QComboBox& names, QListWidget& keys, const Recordset& rows);
// The key at the position of the selected name; "" with nothing selected.
QString SelectedKey(const QComboBox& names, const QListWidget& keys);

// A date box of a query window, named name with its tool tip tip. A date
// being typed is not a date yet: the query follows when it is complete
// (Enter, leaving the box, the arrows or the calendar), not every digit.
QDateEdit* NewQueryDateBox(QWidget* parent, const char* name, const char* tip);

} // namespace ledger
} // namespace pellory
