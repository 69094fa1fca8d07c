#include "debts/DebtMenus.h"
void pellory::debts::WireMenus() {}
