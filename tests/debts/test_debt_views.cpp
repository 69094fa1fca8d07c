// What the loan lists and the asset overview read: VDebtInfo's repaid totals
// over the states a loan goes through, the lists' two filters, and the
// repayment list of one loan.
#include "core/ClsMain.h"
#include "debts/DebtStore.h"
#include "debts_fixture.h"

namespace pellory::test {
namespace {

using namespace debts;

// column() turns one field of every row into text; this overload runs its SQL through db() first.
class DebtViewTest : public DebtTest {
protected:
    QStringList column(const char* sql, int field) { return column(db().Execute(QString::fromUtf8(sql)), field); }
    static QStringList column(const Recordset& rs, int field)
    {
        QStringList out;
        for (int r = 0; r < rs.RecordCount(); ++r)
            out << rs.at(r, field).toString();
        return out;
    }
};

TEST_F(DebtViewTest, RepaidTotalsAndWhetherALoanIsStillOpen)
{
    struct Case {
        const char* name;
        double amount;
        std::function<void(qint32 sid)> repayments;
        double rtsum;
        bool open;
    };
    const Case cases[] = {
        {"no repayment", 1000, [](qint32) {}, 0, true},
        {"partly repaid", 1000, [](qint32 sid) {
             AddRepayment(DebtKind::Lent, sid, repay(300, kBank));
             AddRepayment(DebtKind::Lent, sid, repay(200, kCash));
         }, 500, true},
        {"repaid exactly in cents that do not add up in binary", 300.30, [](qint32 sid) {
             AddRepayment(DebtKind::Lent, sid, repay(100.10, kBank));
             AddRepayment(DebtKind::Lent, sid, repay(200.20, kBank));
         }, 300.30, false},
        {"over-repaid", 100, [](qint32 sid) { AddRepayment(DebtKind::Lent, sid, repay(150, kBank)); }, 150, false},
        {"repayment deleted", 100, [](qint32 sid) {
             DeleteRepayment(DebtKind::Lent, AddRepayment(DebtKind::Lent, sid, repay(100, kBank)));
         }, 0, true},
        {"repaid into an account deleted later", 100, [this](qint32 sid) {
             AddRepayment(DebtKind::Lent, sid, repay(100, kBank));
             // A repayment into an account deleted later still counts in RTSum and still settles
             // the loan.
             env->exec("update AccountInfo set RecStatus='D' where ID=2");
         }, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the account deletion of the last case so each case starts with all accounts live;
        // earlier loans stay.
        env->exec("update AccountInfo set RecStatus=NULL");
        const qint32 sid = AddLoan(DebtKind::Lent, loan(c.amount, kCash));
        c.repayments(sid);
        // RTSum must be 0, not NULL, for a loan with no live repayment.
        const Recordset rs = db().Execute(QStringLiteral("select RTSum from VDebtInfo where SID=%1").arg(sid));
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_FALSE(rs.at(0, 0).isNull());
        EXPECT_DOUBLE_EQ(rs.at(0, 0).toDouble(), c.rtsum);
        // LoanList(kind, false) lists only open loans, and true lists all. 300.30 repaid by 100.10
        // + 200.20 must count as settled, so the open test is exact in cents; over-repaying also
        // closes a loan.
        EXPECT_EQ(column(LoanList(DebtKind::Lent, false), 0).contains(QString::number(sid)), c.open);
        EXPECT_TRUE(column(LoanList(DebtKind::Lent, true), 0).contains(QString::number(sid)));
    }
    // The overview sums what is open: the first two loans and the deleted
    // repayment's; a settled loan leaves no "0.00" behind.
    EXPECT_EQ(column("select Remain||'|'||Bill from VDebtRemain where UserID='ADMIN'", 0),
              QStringList{QStringLiteral("1600.0|人民币")});
}

TEST_F(DebtViewTest, DeletedLoansLeaveBothListsAndTheOverview)
{
    const qint32 sid = AddLoan(DebtKind::Borrowed, loan(1000, kCash));
    DeleteLoan(DebtKind::Borrowed, sid);
    EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from VDebtInfo where SID=%1").arg(sid)), "0");
    EXPECT_TRUE(column(LoanList(DebtKind::Borrowed, true), 0).isEmpty());
    EXPECT_EQ(env->scalar("select count(*) from VDebtRemain"), "0");
}

// Earlier dates come first: b and settled on the March default date, then a in May. b precedes
// settled, having been added first. The lent loan and BOB's row stay out.
TEST_F(DebtViewTest, ListsShowOneKindOfTheSignedInUserByDateWithTheirColumns)
{
    LoanValues later = loan(300, kCash);
    later.date = QDate(2026, 5, 1);
    const qint32 a = AddLoan(DebtKind::Borrowed, later);
    const qint32 b = AddLoan(DebtKind::Borrowed, loan(200, kDollar, "2002"));
    const qint32 settled = AddLoan(DebtKind::Borrowed, loan(50, kCash));
    AddRepayment(DebtKind::Borrowed, settled, repay(50, kBank));
    AddLoan(DebtKind::Lent, loan(999, kCash));
    env->exec("insert into Debt (BTYPE,Person,Bdate,Bact,Msum,RecStatus,UserID,Bill) values "
              "('1','p','2026-01-01',4,100,'','BOB','2001')");

    // SIDs go through a double so their text matches QString::number of the qint32 ids.
    const auto ids = [](const QStringList& sids) {
        QStringList out;
        for (const QString& s : sids)
            out << QString::number(s.toDouble());
        return out;
    };
    EXPECT_EQ(ids(column(LoanList(DebtKind::Borrowed, false), 0)),
              (QStringList{QString::number(b), QString::number(a)}));
    EXPECT_EQ(ids(column(LoanList(DebtKind::Borrowed, true), 0)),
              (QStringList{QString::number(b), QString::number(settled), QString::number(a)}));

    const Recordset rs = LoanList(DebtKind::Borrowed, false);
    ASSERT_EQ(rs.FieldCount(), 8);
    QStringList row;
    for (int f = 0; f < 8; ++f)
        row << rs.at(0, f).toString();
    // Row 0 is b, and SID is skipped. The fifth field, 0, is what b has repaid.
    EXPECT_EQ(row.mid(1), (QStringList{"张三", "2026-03-01", "200", "美元", "0", "2002", "买车"}));
}

TEST_F(DebtViewTest, RepaymentListKeepsRepaymentsIntoDeletedAccounts)
{
    const qint32 sid = AddLoan(DebtKind::Borrowed, loan(1000, kCash));
    RepayValues second = repay(200, kCash);
    second.date = QDate(2026, 2, 1);
    AddRepayment(DebtKind::Borrowed, sid, repay(300, kBank));
    AddRepayment(DebtKind::Borrowed, sid, second);
    DeleteRepayment(DebtKind::Borrowed, AddRepayment(DebtKind::Borrowed, sid, repay(1, kBank)));
    env->exec("update AccountInfo set RecStatus='D' where ID=2");
    // Listed by date, February's cash repayment comes before the 300 to the bank. The bank row
    // keeps its account name after that account is deleted, and the deleted 1 is not listed.
    EXPECT_EQ(column(RepaymentList(sid), 3), (QStringList{"现金", "工行"}));
    EXPECT_EQ(column(RepaymentList(sid), 2), (QStringList{"200", "300"}));
}

} // namespace
} // namespace pellory::test
