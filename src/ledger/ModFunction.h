#pragma once
// The ledger's shared procedures: the launchers of the code window, one per
// code group, the opener of the account list, and the grow-in animation
// the ledger's data windows share.
#include <QString>
#include <memory>

class QMdiArea;
class QWidget;

namespace pellory {

class FrmAccount;
class FrmInfo;

namespace ModFunction {

// The grow-in animation of a data window, on its first showing only (a
// window shown again after a message box keeps its size).
void GrowInOnce(QWidget* window, bool& grown);

// The code window of one group ("10", "01", "20", "80", "90") with every
// member its launcher sets; not loaded or shown yet. nullptr for another group.
std::unique_ptr<FrmInfo> NewInfoWindow(const QString& group, QWidget* parent = nullptr);

// The launchers of the base-data menu: each shows a fresh code window of its
// group modally and releases it when it closes.
void ShowBankInfo();
void ShowAccountTypeInfo();
void ShowCurrencyInfo();
void ShowIncomeItemInfo();
void ShowExpenseItemInfo();

// Shows the one account list window (loading it when it is not open), as a
// child of area when one is given, and brings it to the front.
FrmAccount* ShowAccountList(QMdiArea* area = nullptr);

} // namespace ModFunction
} // namespace pellory
