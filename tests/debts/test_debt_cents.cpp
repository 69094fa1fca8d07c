// Loans and repayments keep whole cents in what they store and in every
// balance they move, over many moves of figures that binary cannot hold
// (0.07, 12.34, 300.30 = 100.10 + 200.20), and rows written by other
// programs (below zero, a third decimal) are moved back exactly.
#include "core/SqlPieces.h"
#include "debts/DebtStore.h"
#include "debts_fixture.h"
#include "platform/Amount.h"
#include "support/ParamNames.h"

#include <functional>
#include <map>
#include <vector>

namespace pellory::test {
namespace {

using namespace debts;

// Adds two helpers to DebtTest that write Debt and DebtDtl rows straight through SQL, so no
// account balance moves with them.
class DebtCentsTest : public DebtTest {
protected:
    void SetUp() override
    {
        DebtTest::SetUp();
        // Hundreds of actions, each its own transaction, on a scratch file.
        env->exec("PRAGMA synchronous=OFF");
    }

    // A loan as another program may have left it, without its move.
    void seedLoan(qint32 sid, const char* amount)
    {
        // Writes a borrowed loan (BTYPE '1') on account 1. The amount is spliced in as SQL text,
        // so a figure like "-5" is stored just as written.
        env->exec(QStringLiteral("insert into Debt (SID,BTYPE,Person,Bdate,Bact,Msum,Reason,Remark,RecStatus,UserID,Bill) "
                                 "values (%1,'1','p','2026-01-01',1,%2,'','','','ADMIN','2001')")
                      .arg(sid)
                      .arg(QLatin1String(amount)));
    }
    // Writes a repayment of that loan on account 2 with EnOut 'O'. As in seedLoan, the amount text
    // goes into the statement unchanged.
    void seedRepayment(qint32 sdid, qint32 sid, const char* amount)
    {
        env->exec(QStringLiteral("insert into DebtDtl (SDID,SID,EnOut,RAct,RDate,RPerson,RSum,Remark,RecStatus,UserID) "
                                 "values (%1,%2,'O',2,'2026-01-02','p',%3,'','','ADMIN')")
                      .arg(sdid)
                      .arg(sid)
                      .arg(QLatin1String(amount)));
    }
};

class EveryMove;

// One row of the table-driven test: act runs the actions, and the three expectations are in cents,
// which the test turns into doubles before comparing.
struct DebtCentsCase {
    const char* name;
    std::function<void(EveryMove& t)> act;
    std::vector<Cents> loans;        // Msum of the live loans, by SID
    std::vector<Cents> repayments;   // RSum of the live repayments, by SDID
    std::map<int, Cents> balances;   // accounts not named keep 1000.00
};

// What the test list shows for a case: its description, not its bytes.
inline void PrintTo(const DebtCentsCase& c, std::ostream* os) { *os << c.name; }

class EveryMove : public DebtCentsTest, public ::testing::WithParamInterface<DebtCentsCase> {
public:
    // Each case runs in its own fixture object with its own SetUp, so the actions of one case do
    // not add to the next.
    static std::vector<DebtCentsCase> Cases();
};

std::vector<DebtCentsCase> EveryMove::Cases()
{
    return {
        {"300.30 borrowed into an empty account, repaid with 100.10 and 200.20",
         [](EveryMove& t) {
             // Starting account 1 at zero makes the end figure exactly 0: 0 + 300.30 - 100.10 -
             // 200.20 must leave no binary remainder.
             t.env->exec("update AccountInfo set Msum=0 where ID=1");
             const qint32 sid = AddLoan(DebtKind::Borrowed, loan(300.30, kCash));
             AddRepayment(DebtKind::Borrowed, sid, repay(100.10, kCash));
             AddRepayment(DebtKind::Borrowed, sid, repay(200.20, kCash));
         },
         {30030}, {10010, 20020}, {{kCash, 0}}},
        {"300.30 lent, repaid with 100.10 and 200.20, both deleted again",
         [](EveryMove&) {
             const qint32 sid = AddLoan(DebtKind::Lent, loan(300.30, kCash));
             const qint32 first = AddRepayment(DebtKind::Lent, sid, repay(100.10, kBank));
             const qint32 second = AddRepayment(DebtKind::Lent, sid, repay(200.20, kBank));
             // Deleting both repayments takes their 300.30 back off account 2, which ends at
             // 1000.00 and so is not named. Cash keeps 1000.00 - 300.30 = 699.70. The deleted rows
             // drop out of the RecStatus='' list.
             DeleteRepayment(DebtKind::Lent, first);
             DeleteRepayment(DebtKind::Lent, second);
         },
         {30030}, {}, {{kCash, 69970}}},
        {"3702 lent, repaid 300 times with 12.34",
         [](EveryMove&) {
             const qint32 sid = AddLoan(DebtKind::Lent, loan(3702, kCash));
             // Cash goes down to 1000 - 3702 = -2702 and climbs back by 300 x 12.34 = 3702, so it
             // ends at 1000.00 and the empty map suffices. Going below zero on the way is allowed.
             for (int i = 0; i < 300; ++i)
                 AddRepayment(DebtKind::Lent, sid, repay(12.34, kCash));
         },
         {370200}, std::vector<Cents>(300, 1234), {}},
        {"0.07 repaid 100 times, each changed to 0.14 on another account",
         [](EveryMove&) {
             const qint32 sid = AddLoan(DebtKind::Borrowed, loan(7, kCash));
             std::vector<qint32> ids;
             for (int i = 0; i < 100; ++i)
                 ids.push_back(AddRepayment(DebtKind::Borrowed, sid, repay(0.07, kCash)));
             // Each edit puts 0.07 back on cash and takes 0.14 from the bank. That gives 1007 - 7
             // + 7 = 1007.00 on cash and 1000 - 14 = 986.00 on the bank.
             for (const qint32 id : ids)
                 EditRepayment(DebtKind::Borrowed, id, repay(0.14, kBank));
         },
         {700}, std::vector<Cents>(100, 14), {{kCash, 100700}, {kBank, 98600}}},
        {"999,999.99 lent out of 1,000,000.10",
         [](EveryMove& t) {
             // 1,000,000.10 - 999,999.99 must leave exactly 11 cents.
             t.env->exec("update AccountInfo set Msum=1000000.10 where ID=1");
             AddLoan(DebtKind::Lent, loan(999999.99, kCash));
         },
         {99999999}, {}, {{kCash, 11}}},
        {"a loan changed 100 times, 0.07 more each time",
         [](EveryMove&) {
             const qint32 sid = AddLoan(DebtKind::Borrowed, loan(0.07, kCash));
             // 0.07 * i is computed in double and may carry a tail that the store rounds away. The
             // last, 0.07 * 100, is 7.00, so cash ends at 1000 + 7.
             for (int i = 2; i <= 100; ++i)
                 EditLoan(DebtKind::Borrowed, sid, loan(0.07 * i, kCash));
         },
         {700}, {}, {{kCash, 100700}}},
        {"an amount with a third decimal is kept at its cent",
         [](EveryMove&) { AddLoan(DebtKind::Lent, loan(0.125, kCash)); }, {13}, {}, {{kCash, 99987}}},
        {"a repayment stored below zero, deleted",
         [](EveryMove& t) {
             t.seedLoan(7, "100");
             t.seedRepayment(9, 7, "-5.55");
             // Deleting a borrowed repayment adds its stored amount back to account 2: 1000 +
             // (-5.55) = 994.45. The seeded loan moved nothing, so cash stays 1000.00.
             DeleteRepayment(DebtKind::Borrowed, 9);
         },
         {10000}, {}, {{kBank, 99445}}},
        {"a repayment stored below zero, changed to 20",
         [](EveryMove& t) {
             t.seedLoan(7, "100");
             t.seedRepayment(9, 7, "-5");
             // The edit undoes the stored -5 on account 2 and then takes 20: 1000 - 5 - 20 =
             // 975.00.
             EditRepayment(DebtKind::Borrowed, 9, repay(20, kBank));
         },
         {10000}, {2000}, {{kBank, 97500}}},
        {"a loan stored below zero, deleted",
         [](EveryMove& t) {
             t.seedLoan(7, "-5");
             // Deleting a borrowed loan takes its amount off cash: 1000 - (-5) = 1005.00. A
             // negative stored amount does not block the delete.
             EXPECT_EQ(DeleteLoan(DebtKind::Borrowed, 7), LoanDelete::Deleted);
         },
         {}, {}, {{kCash, 100500}}},
        {"a loan stored below zero, changed to 20",
         [](EveryMove& t) {
             t.seedLoan(7, "-5");
             // Undoing -5 adds 5, and the new 20 adds 20: 1000 + 5 + 20 = 1025.00.
             EditLoan(DebtKind::Borrowed, 7, loan(20, kCash));
         },
         {2000}, {}, {{kCash, 102500}}},
        {"a balance with a binary tail is moved to a cents figure",
         [](EveryMove& t) {
             // 0.1+0.2 in SQLite is a double just above 0.3. After lending 0.1 from account 2, the
             // balance must be exactly the double for 0.20.
             t.env->exec("update AccountInfo set Msum=0.1+0.2 where ID=2");
             AddLoan(DebtKind::Lent, loan(0.1, kBank));
         },
         {10}, {}, {{kBank, 20}}},
    };
}

// Doubles are compared with exact equality, so each stored amount and balance must be the very
// double CentsToDouble gives for its cents.
TEST_P(EveryMove, LoansAndRepaymentsKeepWholeCentsInRowsAndBalances)
{
    const DebtCentsCase& c = GetParam();
    c.act(*this);
    const auto figures = [](const std::vector<Cents>& cents) {
        std::vector<double> values;
        for (const Cents x : cents)
            values.push_back(CentsToDouble(x));
        return values;
    };
    // Only live rows count; deleted loans and repayments stay in the tables and are left out by
    // RecStatus=''.
    EXPECT_EQ(numbers("select Msum from Debt where RecStatus='' order by SID"), figures(c.loans));
    EXPECT_EQ(numbers("select RSum from DebtDtl where RecStatus='' order by SDID"), figures(c.repayments));
    // Every account balances() returns is checked, so an account the case does not name must still
    // hold 1000.00.
    for (const auto& [id, sum] : balances()) {
        SCOPED_TRACE(id);
        const auto named = c.balances.find(id);
        EXPECT_EQ(sum, CentsToDouble(named == c.balances.end() ? 100000 : named->second));
    }
}

// Test names come from each case's description through ParamName.
INSTANTIATE_TEST_SUITE_P(DebtCents, EveryMove, ::testing::ValuesIn(EveryMove::Cases()),
                         [](const ::testing::TestParamInfo<DebtCentsCase>& info) { return ParamName(info.param.name); });

// A loan, a repayment, a change or a delete that would take its account past
// the largest balance kept to the cent is refused, and nothing of it stays.
TEST_F(DebtCentsTest, NoLoanOrRepaymentTakesABalancePastTheTop)
{
    // Joins every balance and every loan and repayment row, with quote() giving the exact stored
    // value. Any write left behind by a refused action changes the string.
    const auto state = [this] {
        QStringList rows;
        for (const char* sql : {"select ID, quote(Msum), '' from AccountInfo order by ID",
                                "select SID, quote(Msum), RecStatus from Debt order by SID",
                                "select SDID, quote(RSum), RecStatus from DebtDtl order by SDID"}) {
            const Recordset rs = db().Execute(QString::fromLatin1(sql));
            for (int r = 0; r < rs.RecordCount(); ++r)
                rows << rs.at(r, 0).toString() + u' ' + rs.at(r, 1).toString() + u' ' + rs.at(r, 2).toString();
        }
        return rows.join(u'\n');
    };
    // Account 1 starts 999.99 below the top used further on. Lending 1000 brings it to
    // 9999999998000, and borrowing 999.99 brings it to 9999999998999.99.
    env->exec("update AccountInfo set Msum=9999999999000 where ID=1");
    const qint32 lent = AddLoan(DebtKind::Lent, loan(1000, kCash));
    AddLoan(DebtKind::Borrowed, loan(999.99, kCash));
    EXPECT_EQ(FormatCents(ToCents(env->scalar("select Msum from AccountInfo where ID=1").toDouble())),
              QStringLiteral("9999999998999.99"));
    const qint32 repaid = AddRepayment(DebtKind::Lent, lent, repay(0.01, kCash));
    // Repaying 0.01 of the lent loan puts it on cash, giving 9999999999000.00, which is
    // kMaxBalanceCents less 100000 cents plus 1.
    EXPECT_EQ(env->scalar("select cents(Msum) from AccountInfo where ID=1").toLongLong(), kMaxBalanceCents - 1000 * 100 + 1);

    // Puts account 1 at the top itself; the final check of kMaxBalanceCents - 1, after a one-cent
    // move down, bears this out.
    env->exec("update AccountInfo set Msum=9999999999999.99 where ID=1");
    const QString before = state();
    // Each would raise account 1. Borrowing adds 0.01, and the 0.02 repayment adds 0.02. Shrinking
    // the lent loan to 999.99 returns 0.01, and raising the 0.01 repayment to 0.02 adds another
    // cent.
    const std::function<void()> refused[] = {
        [&] { AddLoan(DebtKind::Borrowed, loan(0.01, kCash)); },
        [&] { AddRepayment(DebtKind::Lent, lent, repay(0.02, kCash)); },
        [&] { EditLoan(DebtKind::Lent, lent, loan(999.99, kCash)); },
        [&] { EditRepayment(DebtKind::Lent, repaid, repay(0.02, kCash)); },
    };
    for (const auto& act : refused) {
        // The state must match after each refusal, so every action starts from the same top.
        EXPECT_THROW(act(), BalanceBeyondRange);
        EXPECT_EQ(state(), before);
    }
    // Moves that take the balance down still go.
    DeleteRepayment(DebtKind::Lent, repaid);
    // Deleting the lent 0.01 repayment takes it back off cash, one cent below the top.
    EXPECT_EQ(env->scalar("select cents(Msum) from AccountInfo where ID=1").toLongLong(), kMaxBalanceCents - 1);
}

} // namespace
} // namespace pellory::test
