#pragma once
// The statements behind the asset overview: the signed-in user's balances per
// account type and currency, the total per currency, and what is still open
// of their loans. Each reads a view the database defines; the order is fixed
// here so the overview lists its rows the same way every time.
#include "platform/Recordset.h"

#include <QString>

namespace pellory::AssetStore {

// ActType, SumAll, Bill of VSaveinfo: by type name, then currency name.
Recordset Balances(const QString& loginId);
// SAll, Bill of VsaveTotal: by currency name.
Recordset Totals(const QString& loginId);
// BType, Remain, Bill of VDebtRemain: by kind, then currency name.
Recordset OpenLoans(const QString& loginId);

} // namespace pellory::AssetStore
