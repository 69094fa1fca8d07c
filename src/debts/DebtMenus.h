#pragma once
// The main window's menu items of loans and repayments.
namespace pellory::debts {

// Gives menuDebt, menuDbt (the loan lists, one window each) and menuWDebt,
// menuWDbt (a fresh modal window for one new loan) their windows.
void WireMenus();

} // namespace pellory::debts
