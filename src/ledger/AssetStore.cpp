#include "ledger/AssetStore.h"

#include "core/ClsMain.h"

namespace pellory::AssetStore {

namespace {

QString owner(const QString& loginId)
{
    return QStringLiteral(" Where UserID='") + ClsMainBase::SingleStrConv(loginId) + u'\'';
}

} // namespace

QString BalancesSql(const QString& loginId)
{
    return QStringLiteral("Select ActType,SumAll,Bill From VSaveinfo") + owner(loginId)
        + QStringLiteral(" Order By ActType,Bill");
}

QString TotalsSql(const QString& loginId)
{
    return QStringLiteral("Select SAll,Bill From VsaveTotal") + owner(loginId) + QStringLiteral(" Order By Bill");
}

QString OpenLoansSql(const QString& loginId)
{
    return QStringLiteral("Select BType,Remain,Bill From VDebtRemain") + owner(loginId)
        + QStringLiteral(" Order By BType,Bill");
}

} // namespace pellory::AssetStore
