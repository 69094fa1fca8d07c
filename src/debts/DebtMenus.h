#pragma once
// The main window's menu items of loans and repayments, and their openers.
#include "debts/DebtTwin.h"

class QMdiArea;

namespace pellory::debts {

class FrmDebt;

// The one loan list of a kind (loaded on first use), shown not modal, as a
// child of area when one is given, and brought to the front.
FrmDebt* ShowLoanList(DebtKind kind, QMdiArea* area = nullptr);
// A fresh window for one new loan, titled 新增一条债务记录 / 新增一条债权记录,
// shown modally and released afterwards. Returns its SaveOK.
bool ShowNewLoan(DebtKind kind);

// Gives menuDebt, menuDbt (the loan lists) and menuWDebt, menuWDbt (a new
// loan through the wizard menu) their windows.
void WireMenus();

} // namespace pellory::debts
