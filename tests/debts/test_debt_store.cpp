// The balance rules of loans and repayments, without windows: every action of
// both kinds with the moves on each account, what is written, the amounts
// refused, and what a refused statement leaves behind.
#include "debts/DebtStore.h"
#include "debts_fixture.h"
#include "platform/DbError.h"
#include "support/HostileValues.h"
#include "support/InjectedFailure.h"

#include <functional>
#include <limits>

namespace pellory::test {
namespace {

using namespace debts;

class DebtStoreTest : public DebtTest {};

// Cases run for both kinds on one database without reset, so expectations are changes since
// balances() was read just before the act. The kinds differ only in sign: a borrowed loan adds to
// its account and its repayments take off, and a lent loan does the reverse.
TEST_F(DebtStoreTest, EveryActionOfBothKindsMovesTheAccountsByTheSignTable)
{
    // prepare seeds what the action needs and returns the id it acts on.
    struct Case {
        const char* name;
        std::function<qint32(DebtKind)> prepare;
        std::function<void(DebtKind, qint32)> act;
        Deltas borrowed;
        Deltas lent;
    };
    // Prepares a fresh 1000 loan on kCash for the act to change or delete.
    const auto newLoan = [](DebtKind k) { return AddLoan(k, loan(1000, kCash)); };
    // Prepares a fresh loan with a 300 repayment into kBank, and returns the repayment's id.
    const auto newRepayment = [](DebtKind k) { return AddRepayment(k, AddLoan(k, loan(1000, kCash)), repay(300, kBank)); };
    // Moving to another account undoes the whole old amount on the first and moves the new one on
    // the second. For example, a borrowed 1000 on cash changed to 800 on bank gives cash -1000 and
    // bank +800.
    const Case cases[] = {
        {"add a loan", [](DebtKind) { return 0; }, [](DebtKind k, qint32) { AddLoan(k, loan(1000, kCash)); },
         {{kCash, 1000}}, {{kCash, -1000}}},
        {"change a loan on the same account", newLoan, [](DebtKind k, qint32 id) { EditLoan(k, id, loan(800, kCash)); },
         {{kCash, -200}}, {{kCash, 200}}},
        {"change a loan to another account", newLoan, [](DebtKind k, qint32 id) { EditLoan(k, id, loan(800, kBank)); },
         {{kCash, -1000}, {kBank, 800}}, {{kCash, 1000}, {kBank, -800}}},
        {"save a loan unchanged", newLoan, [](DebtKind k, qint32 id) { EditLoan(k, id, loan(1000, kCash)); }, {}, {}},
        {"delete a loan", newLoan, [](DebtKind k, qint32 id) { EXPECT_EQ(DeleteLoan(k, id), LoanDelete::Deleted); },
         {{kCash, -1000}}, {{kCash, 1000}}},
        {"add a repayment", newLoan, [](DebtKind k, qint32 id) { AddRepayment(k, id, repay(300, kBank)); },
         {{kBank, -300}}, {{kBank, 300}}},
        {"change a repayment on the same account", newRepayment,
         [](DebtKind k, qint32 id) { EditRepayment(k, id, repay(250, kBank)); }, {{kBank, 50}}, {{kBank, -50}}},
        {"change a repayment to another account", newRepayment,
         [](DebtKind k, qint32 id) { EditRepayment(k, id, repay(250, kCash)); },
         {{kBank, 300}, {kCash, -250}}, {{kBank, -300}, {kCash, 250}}},
        {"delete a repayment", newRepayment, [](DebtKind k, qint32 id) { DeleteRepayment(k, id); },
         {{kBank, 300}}, {{kBank, -300}}},
    };
    for (const Case& c : cases) {
        for (const DebtKind kind : {DebtKind::Borrowed, DebtKind::Lent}) {
            SCOPED_TRACE(std::string(c.name) + (kind == DebtKind::Borrowed ? " (borrowed)" : " (lent)"));
            // prepare's own moves happen before balances() is read, so only the act shows in the
            // deltas.
            const qint32 id = c.prepare(kind);
            const auto before = balances();
            c.act(kind, id);
            // "save a loan unchanged" expects an empty Deltas: no account may move when nothing
            // changes.
            EXPECT_EQ(deltasSince(before), kind == DebtKind::Borrowed ? c.borrowed : c.lent);
        }
    }
}

// All columns are joined with '|' into one scalar. The date, reason, bill and repayment person
// come from loan() and repay(), as this test sets only person and remark.
TEST_F(DebtStoreTest, RowsCarryTheirKindOwnerAndCurrency)
{
    for (const DebtKind kind : {DebtKind::Borrowed, DebtKind::Lent}) {
        const bool borrowed = kind == DebtKind::Borrowed;
        LoanValues v = loan(1500, kBank);
        // The spaces around the person are dropped, as the expected row shows, while the inner
        // quote is kept.
        v.person = QStringLiteral(" O'Brien ");
        v.remark = QStringLiteral("it's mine");
        const qint32 sid = AddLoan(kind, v);
        // BTYPE is '1' for borrowed and '0' for lent, and Bact 2 is the kBank account given above.
        // Msum reads back as 1500.0, and an empty RecStatus marks a live row.
        EXPECT_EQ(env->scalar(QStringLiteral("select BTYPE||'|'||Person||'|'||Bdate||'|'||Bact||'|'||Msum||'|'||Reason||'|'||"
                                             "Remark||'|'||RecStatus||'|'||UserID||'|'||Bill from Debt where SID=%1").arg(sid)),
                  QString::fromUtf8(borrowed ? "1" : "0") + QStringLiteral("|O'Brien|2026-03-01|2|1500.0|买车|it's mine||ADMIN|2001"));
        // EnOut is 'O' for a repayment of a borrowed loan and 'E' for a lent one; RAct 1 is
        // kCash's account.
        const qint32 sdid = AddRepayment(kind, sid, repay(12.5, kCash));
        EXPECT_EQ(env->scalar(QStringLiteral("select SID||'|'||EnOut||'|'||RAct||'|'||RDate||'|'||RPerson||'|'||RSum||'|'||"
                                             "RecStatus||'|'||UserID from DebtDtl where SDID=%1").arg(sdid)),
                  QStringLiteral("%1|%2|1|2026-04-01|李四|12.5||ADMIN").arg(sid).arg(QLatin1String(borrowed ? "O" : "E")));
    }
}

TEST_F(DebtStoreTest, AmountsAreKeptToCentsAndMustStayAboveZero)
{
    // 12.345 is stored as 12.35 and 0.005 as 0.01. Since 0.004 is refused, the above-zero check is
    // made on the rounded amount.
    const qint32 sid = AddLoan(DebtKind::Lent, loan(12.345, kCash));
    EXPECT_EQ(env->scalar(QStringLiteral("select Msum from Debt where SID=%1").arg(sid)), "12.35");
    const qint32 sdid = AddRepayment(DebtKind::Lent, sid, repay(0.005, kCash));
    EXPECT_EQ(env->scalar(QStringLiteral("select RSum from DebtDtl where SDID=%1").arg(sdid)), "0.01");

    // Refused amounts are zero, below zero, one that rounds to 0.00, NaN and infinity, each for
    // adding and editing loans and repayments.
    const double refused[] = {0, -500, 0.004, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    // One snapshot covers all refusals, so each throw must come before any write.
    const QString before = snapshot();
    for (const double amount : refused) {
        SCOPED_TRACE(amount);
        for (const DebtKind kind : {DebtKind::Borrowed, DebtKind::Lent}) {
            EXPECT_THROW(AddLoan(kind, loan(amount, kCash)), std::invalid_argument);
            // The edits act on the lent loan and repayment made above, whatever kind the loop is
            // on.
            EXPECT_THROW(EditLoan(DebtKind::Lent, sid, loan(amount, kCash)), std::invalid_argument);
            EXPECT_THROW(AddRepayment(DebtKind::Lent, sid, repay(amount, kCash)), std::invalid_argument);
            EXPECT_THROW(EditRepayment(DebtKind::Lent, sdid, repay(amount, kCash)), std::invalid_argument);
        }
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DebtStoreTest, CorrectionsMoveTheStoredAmountNotTheListedOne)
{
    // A loan and a repayment from before amounts were kept to cents.
    env->exec("insert into Debt (SID,BTYPE,Person,Bdate,Bact,Msum,Reason,Remark,RecStatus,UserID,Bill) "
              "values (7,'1','p','2026-01-01',1,100.125,'','','','ADMIN','2001')");
    env->exec("insert into DebtDtl (SDID,SID,EnOut,RAct,RDate,RPerson,RSum,Remark,RecStatus,UserID) "
              "values (9,7,'O',2,'2026-01-02','p',0.125,'','','ADMIN')");
    // Editing the 0.125 repayment to 1 gives the bank 1000 + 0.13 - 1, and its delete restores
    // 1000.13. Editing the 100.125 loan to 100 gives cash 1000 - 100.13 + 100 = 999.87, and its
    // delete leaves 899.87.
    EditRepayment(DebtKind::Borrowed, 9, repay(1, kBank));
    DeleteRepayment(DebtKind::Borrowed, 9);
    EditLoan(DebtKind::Borrowed, 7, loan(100, kCash));
    DeleteLoan(DebtKind::Borrowed, 7);
    // Each stored amount goes back at its cent (half away from zero), and
    // the balances stay cents figures: nothing of the half cent is left.
    const auto after = balances();
    EXPECT_EQ(after.at(kBank), 1000.13);
    EXPECT_EQ(after.at(kCash), 899.87);
}

// While a live repayment exists, the delete returns HasRepayments instead of throwing, and writes
// nothing.
TEST_F(DebtStoreTest, ALoanWithALiveRepaymentIsNotDeleted)
{
    for (const DebtKind kind : {DebtKind::Borrowed, DebtKind::Lent}) {
        const qint32 sid = AddLoan(kind, loan(1000, kCash));
        const qint32 sdid = AddRepayment(kind, sid, repay(1000, kBank));
        const QString before = snapshot();
        EXPECT_EQ(DeleteLoan(kind, sid), LoanDelete::HasRepayments);
        EXPECT_EQ(snapshot(), before);
        DeleteRepayment(kind, sdid);
        const auto balancesBefore = balances();
        EXPECT_EQ(DeleteLoan(kind, sid), LoanDelete::Deleted);
        // With the repayment gone, the delete reverses only the loan's own move on kCash,
        // -LoanSign(kind) x 1000.
        EXPECT_EQ(deltasSince(balancesBefore), (Deltas{{kCash, -LoanSign(kind) * 1000.0}}));
        // A deleted loan keeps its row, marked RecStatus 'D'.
        EXPECT_EQ(env->scalar(QStringLiteral("select RecStatus from Debt where SID=%1").arg(sid)), "D");
    }
}

// Each target is not a live row of this user and kind: BOB's rows 50 and 60, a loan with no
// account (51), a deleted loan (52), an unknown id (99), and own rows asked for as Lent. Each must
// throw DebtMissing and change nothing.
TEST_F(DebtStoreTest, RowsThatAreNotLiveRowsOfThisKindAndUserAreLeftAlone)
{
    const qint32 mine = AddLoan(DebtKind::Borrowed, loan(100, kCash));
    const qint32 repaid = AddRepayment(DebtKind::Borrowed, mine, repay(10, kCash));
    env->exec("insert into Debt (SID,BTYPE,Person,Bdate,Bact,Msum,RecStatus,UserID,Bill) values "
              "(50,'1','p','2026-01-01',4,100,'','BOB','2001'),"
              "(51,'1','p','2026-01-01',NULL,100,'','ADMIN','2001'),"
              "(52,'1','p','2026-01-01',1,100,'D','ADMIN','2001')");
    env->exec("insert into DebtDtl (SDID,SID,EnOut,RAct,RSum,RecStatus,UserID) values (60,50,'O',4,10,'','BOB')");
    const QString before = snapshot();
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"another user's loan", [] { DeleteLoan(DebtKind::Borrowed, 50); }},
        {"a loan without account", [] { DeleteLoan(DebtKind::Borrowed, 51); }},
        {"a deleted loan", [] { DeleteLoan(DebtKind::Borrowed, 52); }},
        {"no such loan", [] { DeleteLoan(DebtKind::Borrowed, 99); }},
        {"a loan of the other kind", [=] { DeleteLoan(DebtKind::Lent, mine); }},
        {"editing another user's loan", [] { EditLoan(DebtKind::Borrowed, 50, loan(5, kCash)); }},
        {"repaying a deleted loan", [] { AddRepayment(DebtKind::Borrowed, 52, repay(5, kCash)); }},
        {"repaying another user's loan", [] { AddRepayment(DebtKind::Borrowed, 50, repay(5, kCash)); }},
        {"another user's repayment", [] { DeleteRepayment(DebtKind::Borrowed, 60); }},
        {"a repayment of the other kind", [=] { DeleteRepayment(DebtKind::Lent, repaid); }},
        {"editing another user's repayment", [] { EditRepayment(DebtKind::Borrowed, 60, repay(5, kCash)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.act(), DebtMissing);
        EXPECT_EQ(snapshot(), before);
    }
    DeleteRepayment(DebtKind::Borrowed, repaid);
    // A second delete finds the repayment already marked deleted and is refused like an unknown
    // one.
    EXPECT_THROW(DeleteRepayment(DebtKind::Borrowed, repaid), DebtMissing) << "deleted twice";
}

// A repayment's account must share the loan's bill: kBank goes with a kCash loan, and kDollar does
// not.
TEST_F(DebtStoreTest, RepaymentsStayInTheLoansCurrency)
{
    for (const DebtKind kind : {DebtKind::Borrowed, DebtKind::Lent}) {
        const qint32 sid = AddLoan(kind, loan(1000, kCash));
        const QString before = snapshot();
        EXPECT_THROW(AddRepayment(kind, sid, repay(5, kDollar)), CurrencyMismatch);
        EXPECT_EQ(snapshot(), before);
        const qint32 sdid = AddRepayment(kind, sid, repay(5, kBank));
        const QString withRepayment = snapshot();
        EXPECT_THROW(EditRepayment(kind, sdid, repay(5, kDollar)), CurrencyMismatch);
        // Nor can the loan move to another currency under its repayments.
        EXPECT_THROW(EditLoan(kind, sid, loan(1000, kDollar, "2002")), CurrencyLocked);
        // Both refusals, CurrencyMismatch and CurrencyLocked, leave the rows as they were with the
        // one repayment.
        EXPECT_EQ(snapshot(), withRepayment);
        // An empty currency keeps the loan's.
        EditLoan(kind, sid, loan(900, kCash, ""));
        EXPECT_EQ(env->scalar(QStringLiteral("select Bill from Debt where SID=%1").arg(sid)), "2001");
        // Once its repayments are gone it can.
        DeleteRepayment(kind, sdid);
        EditLoan(kind, sid, loan(1000, kDollar, "2002"));
        // Bill 2002 joined with Bact 3: the loan now sits on kDollar's account with that bill.
        EXPECT_EQ(env->scalar(QStringLiteral("select Bill||Bact from Debt where SID=%1").arg(sid)), "20023");
    }
}

TEST_F(DebtStoreTest, ARefusedStatementLeavesNothingOfTheAction)
{
    struct Case {
        const char* name;
        const char* trigger;   // fails one statement of the action
        std::function<void(qint32 sid, qint32 sdid, qint32 lent)> act;
    };
    // A plain trigger fails the first balance update. 'when new.ID=2' lets the cash move go and
    // fails the bank one, so the earlier move must be undone with the rest.
    const Case cases[] = {
        {"loan add, move refused", "before update of Msum on AccountInfo",
         [](qint32, qint32, qint32) { AddLoan(DebtKind::Borrowed, loan(10, kCash)); }},
        {"loan change, second move refused", "before update of Msum on AccountInfo when new.ID=2",
         [](qint32 sid, qint32, qint32) { EditLoan(DebtKind::Borrowed, sid, loan(10, kBank)); }},
        {"loan delete, move refused", "before update of Msum on AccountInfo",
         [](qint32, qint32, qint32 lent) { DeleteLoan(DebtKind::Lent, lent); }},
        {"repayment add, move refused", "before update of Msum on AccountInfo",
         [](qint32 sid, qint32, qint32) { AddRepayment(DebtKind::Borrowed, sid, repay(10, kBank)); }},
        {"repayment change, second move refused", "before update of Msum on AccountInfo when new.ID=1",
         [](qint32, qint32 sdid, qint32) { EditRepayment(DebtKind::Borrowed, sdid, repay(10, kCash)); }},
        {"repayment delete, marking refused", "before update of RecStatus on DebtDtl",
         [](qint32, qint32 sdid, qint32) { DeleteRepayment(DebtKind::Borrowed, sdid); }},
    };
    // The shared rows survive every case because each failed action leaves nothing. The delete
    // case uses the lent loan, since the borrowed one has a live repayment and would be refused
    // before any move.
    const qint32 sid = AddLoan(DebtKind::Borrowed, loan(1000, kCash));
    const qint32 sdid = AddRepayment(DebtKind::Borrowed, sid, repay(300, kBank));
    const qint32 lent = AddLoan(DebtKind::Lent, loan(10, kCash));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper takes the trigger clause, how to read the state, and the action that must
        // fail.
        ExpectFailureLeavesNoTrace(*env, QLatin1String(c.trigger), [this] { return snapshot(); },
                                   [&] { c.act(sid, sdid, lent); });
    }
}

TEST_F(DebtStoreTest, HostileTextIsStoredExactlyByEveryWrite)
{
    // Reads one column by id, with the id bound as a parameter; table, key and field come only
    // from literals here.
    const auto stored = [this](const char* table, const char* key, qint32 id, const char* field) {
        return db().Execute(QStringLiteral("select %1 from %2 where %3=?").arg(QLatin1String(field), QLatin1String(table),
                                                                                QLatin1String(key)),
                            {id}).at(0, 0).toString();
    };
    const auto before = balances();
    for (const QString& text : HostileValues()) {
        SCOPED_TRACE(text.left(40).toStdString());
        LoanValues v = loan(100, kCash);
        v.person = text;
        v.reason = text;
        v.remark = text;
        const qint32 sid = AddLoan(DebtKind::Borrowed, v);
        for (const char* field : {"Person", "Reason", "Remark"})
            EXPECT_EQ(stored("Debt", "SID", sid, field), text) << field;
        RepayValues r = repay(40, kBank);
        r.person = text;
        r.remark = text;
        const qint32 sdid = AddRepayment(DebtKind::Borrowed, sid, r);
        for (const char* field : {"RPerson", "Remark"})
            EXPECT_EQ(stored("DebtDtl", "SDID", sdid, field), text) << field;

        // Appending three characters makes each edit write a value other than the stored one.
        v.person = v.remark = r.person = r.remark = text + text.left(3);
        EditLoan(DebtKind::Borrowed, sid, v);
        EditRepayment(DebtKind::Borrowed, sdid, r);
        EXPECT_EQ(stored("Debt", "SID", sid, "Person"), v.person);
        EXPECT_EQ(stored("Debt", "SID", sid, "Remark"), v.remark);
        EXPECT_EQ(stored("DebtDtl", "SDID", sdid, "RPerson"), r.person);
        EXPECT_EQ(stored("DebtDtl", "SDID", sdid, "Remark"), r.remark);
    }
    // Only the rows written and their moves: each value one loan of 100 and
    // one repayment of 40, nothing turned into another statement.
    const qint64 n = HostileValues().size();
    EXPECT_EQ(env->scalar("select count(*) from Debt").toLongLong(), n);
    EXPECT_EQ(env->scalar("select count(*) from DebtDtl").toLongLong(), n);
    // Each value adds a borrowed 100 to kCash and takes a 40 repayment from kBank. The edits keep
    // those amounts and move nothing more.
    EXPECT_EQ(deltasSince(before), (Deltas{{kCash, 100.0 * n}, {kBank, -40.0 * n}}));
}

} // namespace
} // namespace pellory::test
