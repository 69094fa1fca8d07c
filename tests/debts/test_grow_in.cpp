// Every data window of loans and repayments opens with the grow-in
// animation, once per opening, and is not left collapsed.
#include "debts/FrmDebt.h"
#include "debts/FrmDebtDDDtl.h"
#include "debts/FrmDebtDDtl.h"
#include "debts/FrmDebtDtl.h"
#include "debts_window_fixture.h"

#include <QDeadlineTimer>

#include <memory>

namespace pellory::test {
namespace {

using namespace debts;

TEST_F(DebtWindowTest, EveryWindowGrowsInOncePerOpening)
{
    int steps = 0;
    // Counts animation steps instead of sleeping. settle waits up to two seconds for ten steps,
    // then runs five more event passes so a repeated animation would push the count past ten.
    MainCls().AnimationSleep = [&steps](int) { ++steps; };
    const auto settle = [&] {
        QDeadlineTimer deadline(2000);
        while (steps < 10 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    const qint32 sid = AddLoan(DebtKind::Borrowed, loan(1000, kCash));
    // The detail windows get DebtID, and the repayment one also DebtBill, before show().
    const std::function<QWidget*()> makers[] = {
        [] { return new FrmDebt(DebtKind::Lent); },
        [] { return new FrmDebtDtl(DebtKind::Borrowed); },
        [sid] {
            auto* w = new FrmDebtDDtl(DebtKind::Borrowed);
            w->DebtID = sid;
            return w;
        },
        [sid] {
            auto* w = new FrmDebtDDDtl(DebtKind::Lent);
            w->DebtID = sid;
            w->DebtBill = QStringLiteral("2001");
            return w;
        },
    };
    for (const auto& make : makers) {
        std::unique_ptr<QWidget> w(make());
        SCOPED_TRACE(w->objectName().toStdString());
        steps = 0;
        w->show();
        settle();
        EXPECT_EQ(steps, 10);
        // Grown back, not left collapsed.
        EXPECT_GT(w->width(), 100);
        EXPECT_GT(w->height(), 100);
        w->hide();
    }
    // The counting lambda holds a reference to the local steps, so a no-op is left in its place.
    MainCls().AnimationSleep = [](int) {};
}

} // namespace
} // namespace pellory::test
