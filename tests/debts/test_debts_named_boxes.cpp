// The loan and repayment windows read by a screen reader: each box carries
// the text of the label beside it as its name.
#include "debts/FrmDebt.h"
#include "debts/FrmDebtDDDtl.h"
#include "debts/FrmDebtDDtl.h"
#include "debts/FrmDebtDtl.h"
#include "debts_window_fixture.h"
#include "support/NamedBoxes.h"

namespace pellory::test {
using namespace pellory::debts;

namespace {

TEST_F(DebtWindowTest, EveryBoxIsNamedByItsLabel)
{
    for (DebtKind kind : {DebtKind::Borrowed, DebtKind::Lent}) {
        SCOPED_TRACE(kind == DebtKind::Borrowed ? "borrowed" : "lent");
        FrmDebtDtl loan(kind);
        expectBoxesNamed(loan);
        FrmDebtDDDtl repayment(kind);
        expectBoxesNamed(repayment);
    }
}

} // namespace
} // namespace pellory::test
