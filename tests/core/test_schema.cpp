// The schema, the delivered rows and the views, on a real database file.
#include "core/Schema.h"
#include "platform/Amount.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pellory;
using pellory::test::DbTest;
using pellory::test::TestEnv;

namespace {

// Fixture over DbTest with short query helpers and inserters for accounts and records, so that
// each test spells out only the fields it varies.
class SchemaTest : public DbTest {
protected:
    // Text of a single value, read through the test environment; tests use it where a code, name
    // or figure is compared as text.
    QString one(const QString& sql) { return env->scalar(sql); }
    // Reads the first column of the first row as a double; callers compare it with
    // EXPECT_DOUBLE_EQ or pass it through ToCents.
    double num(const QString& sql) { return db().Execute(sql).at(0, 0).toDouble(); }
    // Number of rows the query returns, not a SQL count(*), so a query written to find rows that
    // break a rule passes when it finds none.
    int count(const QString& sql) { return db().Execute(sql).RecordCount(); }

    // Inserts an AccountInfo row named 'acc' plus the id, dated 2026-01-01. A null status writes
    // SQL null, and any other status is written quoted, so an empty status stores '' rather than
    // null. The account type defaults to 0101.
    void account(int id, const QString& user, const QString& bill, double msum, const QString& status = QString(),
                 const QString& type = QStringLiteral("0101"))
    {
        // %1 appears twice and both are replaced; after %1 to %3, the three-argument arg fills the
        // lowest remaining markers in order: %4 user, %5 type, %6 status.
        env->exec(QStringLiteral("insert into AccountInfo (ID, AName, AccountType, Bank, Account, Bill, sDate, Person, Msum, UserID, RecStatus) "
                                 "values (%1, 'acc%1', '%5', '1001', 'n', '%2', '2026-01-01', 'p', %3, '%4', %6)")
                      .arg(id).arg(bill).arg(msum).arg(user, type, status.isNull() ? QStringLiteral("null") : u'\'' + status + u'\''));
    }
    // Inserts a Tbl_InExData row with an empty abstract. Its status is always written quoted, so
    // the default is '' and never null. The IsSum column is named only when isSum is given, so
    // otherwise the table's default applies.
    void record(int id, const QString& user, int account, const QString& item, double amount, const QString& date,
                const QString& status = QString(), const QString& isSum = QString())
    {
        // After %1 to %4, the five-argument arg fills %5 date, %6 status, %7 user, %8 and %9; the
        // last two are empty or the extra column name and its quoted value.
        env->exec(QStringLiteral("insert into Tbl_InExData (ID, ClassID, OcurrAmount, CorrActCode, OcurrDate, Abstract, RecStatus, UserID%8) "
                                 "values (%1, '%2', %3, '%4', '%5', '', '%6', '%7'%9)")
                      .arg(id).arg(item).arg(amount).arg(account).arg(date, status, user,
                           isSum.isNull() ? QString() : QStringLiteral(", IsSum"),
                           isSum.isNull() ? QString() : QStringLiteral(", '") + isSum + u'\''));
    }
};

} // namespace

// Checks the rows a new database file is delivered with: system codes, currency rates, the single
// administrator and its group, the settings rows, the counter, and no user data.
TEST_F(SchemaTest, DeliveredCodesRatesUserAndSettings)
{
    // Codes other windows rely on by number.
    for (const char* code : {"0100", "8009", "8011", "8012", "9013", "9014", "9015"})
        EXPECT_EQ(one(QStringLiteral("select SYS from act where acode='%1'").arg(QLatin1String(code))), QStringLiteral("0")) << code;
    // Groups are picked by the first two characters of acode, and each group must hold at least
    // three codes.
    for (const char* group : {"01", "10", "20", "80", "90"})
        EXPECT_GE(count(QStringLiteral("select id from act where left(acode,2)='%1'").arg(QLatin1String(group))), 3) << group;
    // A null SYS also counts as a failure here, so every delivered code must carry SYS '0'
    // explicitly.
    EXPECT_EQ(count(QStringLiteral("select id from act where SYS<>'0' or SYS is null")), 0);
    EXPECT_EQ(count(QStringLiteral("select id from act where aname is null or trim(aname)=''")), 0);

    // Every currency has exactly one live, non-zero price; one is the reference.
    EXPECT_EQ(count(QStringLiteral("select a.acode from act a left join BillRate b on b.Acode=a.acode "
                                   "where left(a.acode,2)='20' and (b.PPrice is null or b.PPrice<=0)")), 0);
    // Counted as rows, so a second currency priced at exactly 1 would fail this check.
    EXPECT_EQ(count(QStringLiteral("select Acode from BillRate where PPrice=1")), 1);
    // Under SQL rules a null SYS makes this comparison null, so a null SYS is not counted by this
    // check.
    EXPECT_EQ(count(QStringLiteral("select Acode from BillRate where SYS<>'0'")), 0);

    // The first administrator: "586" stored shifted by position ('5'+1, '8'+2, '6'+3).
    const Recordset admin = db().Execute(QStringLiteral("select USERID, PSWORD, GROUPID, Sys, RecStatus from IUser"));
    // ASSERT rather than EXPECT, so the reads of row 0 below run only when the single row is
    // there.
    ASSERT_EQ(admin.RecordCount(), 1);
    EXPECT_EQ(admin.at(0, 0).toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(admin.at(0, 1).toString(), QStringLiteral("6:9"));
    EXPECT_EQ(admin.at(0, 2).toString(), QStringLiteral("0001"));
    EXPECT_EQ(admin.at(0, 3).toString(), QStringLiteral("0"));
    // A null RecStatus is what the views in these tests treat as live; 'D' is the deleted mark.
    EXPECT_TRUE(admin.at(0, 4).isNull());
    EXPECT_EQ(one(QStringLiteral("select Sys from IGroup where GroupID='0001'")), QStringLiteral("0"));
    // A group for the people who keep accounts, which administrators may not.
    EXPECT_EQ(count(QStringLiteral("select GroupID from IGroup where GroupID<>'0001' and Sys='0' and RecStatus is null")), 1);

    // The start-up tests read the WEB row into the web address, and an empty result from one()
    // means a missing row or an empty name.
    EXPECT_FALSE(one(QStringLiteral("Select pname from pinfo where pcode='WEB'")).isEmpty());
    EXPECT_FALSE(one(QStringLiteral("Select pname from pinfo where pcode='WEBINI'")).isEmpty());
    // Para holds exactly one row. UseCount starts at 0, and each start of the main program raises
    // it by one.
    const Recordset para = db().Execute(QStringLiteral("select UseCount, VersionNo from Para"));
    ASSERT_EQ(para.RecordCount(), 1);
    EXPECT_EQ(para.at(0, 0).toInt64(), 0);
    EXPECT_FALSE(para.at(0, 1).toString().isEmpty());
    // Both counts are added, so any account or any record in a new file fails the check.
    EXPECT_EQ(count(QStringLiteral("select * from AccountInfo")) + count(QStringLiteral("select * from Tbl_InExData")), 0);
}

// Ids, codes and user names match whatever their case; stored passwords match only as written.
TEST_F(SchemaTest, IdsCodesAndNamesCompareWithoutCase)
{
    struct Case { const char* sql; int rows; };
    const Case cases[] = {
        {"select * from IUser where USERID='admin'", 1},
        {"select * from IUser where USERID='Admin' and GROUPID='0001'", 1},
        {"select * from pinfo where pcode='web'", 1},
        {"select * from act where acode in (select Acode from BillRate where Acode='2001')", 1},
        // Passwords keep their case: they are compared as stored.
        {"select * from IUser where PSWORD='6:9'", 1},
    };
    // On failure, the SQL of the case is streamed with the message.
    for (const Case& c : cases)
        EXPECT_EQ(count(QString::fromUtf8(c.sql)), c.rows) << c.sql;
    // The owner is stored as 'alice' and the name as 'acc1', then both are found by their
    // upper-case forms.
    account(1, QStringLiteral("alice"), QStringLiteral("2001"), 0);
    EXPECT_EQ(count(QStringLiteral("select * from AccountInfo where UserID='ALICE' and AName='ACC1'")), 1);
    // A code differing only in case is the same code.
    EXPECT_THROW(db().ExecuteNonQuery(QStringLiteral("insert into IUser (USERID) values ('admin')")), DbError);
}

// Inserts with only the base columns named, then checks the defaults the table fills in for the
// transfer columns.
TEST_F(SchemaTest, PlainRecordInsertGetsTransferDefaults)
{
    account(3, QStringLiteral("U"), QStringLiteral("2001"), 0);
    env->exec(QStringLiteral("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,RecStatus,UserID) "
                             "values (1,'9001',12.5,'3','2026-03-01','x','','U')"));
    const Recordset rs = db().Execute(QStringLiteral("select IsSum, BakID, BakAct, CorrActCode from Tbl_InExData"));
    // An empty QString would also match a null value read as text, so the line below checks
    // separately that IsSum is not null.
    EXPECT_EQ(rs.at(0, 0).toString(), QString());
    EXPECT_FALSE(rs.at(0, 0).isNull());
    // BakID and BakAct default to 0.
    EXPECT_EQ(rs.at(0, 1).toInt64(), 0);
    EXPECT_EQ(rs.at(0, 2).toInt64(), 0);
    // The account id is written quoted and still joins as a number.
    EXPECT_EQ(count(QStringLiteral("select * from Tbl_InExData T join AccountInfo A on A.ID=T.CorrActCode where T.CorrActCode=3")), 1);
    EXPECT_EQ(one(QStringLiteral("Select Max(ID) From  Tbl_InExData ")), QStringLiteral("1"));
}

// InExtData holds one row per owner, item, month and account, with the amount summed over live
// records on live accounts.
TEST_F(SchemaTest, MonthTotalsOneRowPerOwnerItemMonthAndAccount)
{
    // Account 3 is deleted and account 4 belongs to another owner, V.
    account(1, QStringLiteral("U"), QStringLiteral("2001"), 0);
    account(2, QStringLiteral("U"), QStringLiteral("2001"), 0);
    account(3, QStringLiteral("U"), QStringLiteral("2001"), 0, QStringLiteral("D"));
    account(4, QStringLiteral("V"), QStringLiteral("2001"), 0);
    // Records 1 and 2 are live on account 1 in March: 10.25 + 5.5 = 15.75. Records 3 and 4 carry
    // the D and E marks and are left out. Record 5 falls in April, and record 6 is on account 2.
    record(1, QStringLiteral("U"), 1, QStringLiteral("9001"), 10.25, QStringLiteral("2026-03-01"));
    record(2, QStringLiteral("U"), 1, QStringLiteral("9001"), 5.5, QStringLiteral("2026-03-31"));
    record(3, QStringLiteral("U"), 1, QStringLiteral("9001"), 100, QStringLiteral("2026-03-15"), QStringLiteral("D"));
    record(4, QStringLiteral("U"), 1, QStringLiteral("9001"), 200, QStringLiteral("2026-03-16"), QStringLiteral("E"));
    record(5, QStringLiteral("U"), 1, QStringLiteral("9001"), 7, QStringLiteral("2026-04-01"));
    record(6, QStringLiteral("U"), 2, QStringLiteral("9001"), 8, QStringLiteral("2026-03-02"));
    // Record 7 is a transfer half (IsSum 'N') and still counts for its own item. Record 8 lies on
    // the deleted account, record 9 belongs to V, and record 10 is the only 9002 record and is
    // deleted.
    record(7, QStringLiteral("U"), 1, QStringLiteral("9013"), 50, QStringLiteral("2026-03-03"), QString(), QStringLiteral("N"));
    record(8, QStringLiteral("U"), 3, QStringLiteral("9001"), 9, QStringLiteral("2026-03-03"));
    record(9, QStringLiteral("V"), 4, QStringLiteral("9001"), 11, QStringLiteral("2026-03-03"));
    record(10, QStringLiteral("U"), 1, QStringLiteral("9002"), 3, QStringLiteral("2026-03-09"), QStringLiteral("D"));

    // The month is matched as 'YYYY-MM' text, because the view's SDate holds the month and not a
    // full date.
    const auto month = [&](const char* user, const char* item, const char* sdate, int act) {
        return db().Execute(QStringLiteral("Select Acode,ActID,SDate,Amount from InExtData where UserID='%1' and  acode='%2' and sdate='%3' and actid=%4")
                                .arg(QLatin1String(user), QLatin1String(item), QLatin1String(sdate)).arg(act));
    };
    struct Case { const char* user; const char* item; const char* month; int act; int rows; double amount; };
    const Case cases[] = {
        {"U", "9001", "2026-03", 1, 1, 15.75},  // deleted and hidden records left out
        {"u", "9001", "2026-03", 1, 1, 15.75},  // owner compared without case
        {"U", "9001", "2026-04", 1, 1, 7},
        {"U", "9001", "2026-03", 2, 1, 8},
        {"U", "9013", "2026-03", 1, 1, 50},     // transfer halves count on their account
        {"U", "9001", "2026-05", 1, 0, 0},      // an empty month has no row
        {"U", "9002", "2026-03", 1, 0, 0},      // only deleted records: no row
        {"U", "9001", "2026-03", 3, 0, 0},      // deleted account
        {"U", "9001", "2026-03", 4, 0, 0},      // another owner's account
        {"V", "9001", "2026-03", 4, 1, 11},
    };
    for (const Case& c : cases) {
        const Recordset rs = month(c.user, c.item, c.month, c.act);
        ASSERT_EQ(rs.RecordCount(), c.rows) << c.user << c.item << c.month << c.act;
        // Amount, month and account are checked only when a row is expected; an expected 0 in the
        // amount column means nothing.
        if (c.rows == 1) {
            EXPECT_DOUBLE_EQ(rs.at(0, 3).toDouble(), c.amount) << c.item << c.month << c.act;
            EXPECT_EQ(rs.at(0, 2).toString(), QLatin1String(c.month));
            EXPECT_EQ(rs.at(0, 1).toInt64(), c.act);
        }
    }
    // The grouped form of the same question gives the same answer everywhere.
    const Recordset all = db().Execute(QStringLiteral("select UserID, Acode, ActID, SDate, Amount from InExtData order by 1,2,3,4"));
    // Restates the view's rules: join the record to its account, drop records marked D or E, drop
    // deleted accounts, take the month as the first seven characters of the date, and add cents()
    // values before dividing by 100.0. Both are compared as text, so even the way the numbers are
    // written must agree.
    const Recordset grouped = db().Execute(QStringLiteral(
        "select T.UserID, T.ClassID, T.CorrActCode, substr(T.OcurrDate,1,7), sum(cents(T.OcurrAmount))/100.0 "
        "from Tbl_InExData T join AccountInfo B on B.ID=T.CorrActCode "
        "where (T.RecStatus is null or T.RecStatus not in ('D','E')) and (B.RecStatus<>'D' or B.RecStatus is null) "
        "group by 1,2,3,4 order by 1,2,3,4"));
    ASSERT_EQ(all.RecordCount(), grouped.RecordCount());
    for (int r = 0; r < all.RecordCount(); ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(all.at(r, c).toString(), grouped.at(r, c).toString()) << r << ":" << c;
}

// InExData gives one row per live record on a live account and carries the IsSum flag through for
// callers to filter on.
TEST_F(SchemaTest, RangeTotalsRowsLeaveOutDeletedHiddenAndKeepTransferFlag)
{
    account(1, QStringLiteral("U"), QStringLiteral("2001"), 0);
    account(2, QStringLiteral("U"), QStringLiteral("2001"), 0, QStringLiteral("D"));
    record(1, QStringLiteral("U"), 1, QStringLiteral("9001"), 10, QStringLiteral("2026-03-01"));
    record(2, QStringLiteral("U"), 1, QStringLiteral("9013"), 20, QStringLiteral("2026-03-02"), QString(), QStringLiteral("N"));
    record(3, QStringLiteral("U"), 1, QStringLiteral("9001"), 40, QStringLiteral("2026-03-03"), QStringLiteral("D"));
    record(4, QStringLiteral("U"), 1, QStringLiteral("9001"), 80, QStringLiteral("2026-03-04"), QStringLiteral("E"));
    record(5, QStringLiteral("U"), 2, QStringLiteral("9001"), 160, QStringLiteral("2026-03-05"));
    // Record 1's IsSum becomes null. The check two lines down still counts its 10 when filtering
    // on IsSum<>'N', so the view must give a non-null, non-'N' value for it; a null would make the
    // comparison null and drop the row.
    env->exec(QStringLiteral("update Tbl_InExData set IsSum=null where ID=1"));
    // 10 + 20 = 30. Records 3 (D) and 4 (E) are left out, and record 5 lies on the deleted account
    // 2.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select total(Amount) from InExData where UserID='U' and SDate>='2026-03-01' and SDate<='2026-03-31'")), 30);
    // Only record 1 is left: record 2 is the transfer half flagged 'N'.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select total(Amount) from InExData where UserID='U' and IsSum<>'N'")), 10);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select total(Amount) from InExData where UserID='U' and ActID=1 and Acode='9013'")), 20);
}

// The asset views total live account balances per owner and currency, and per owner, type and
// currency. The loan views report amounts repaid and what is still open.
TEST_F(SchemaTest, AssetViewsSumLiveAccountsAndOpenLoans)
{
    // Account 2 has type 0100, account 3 is in currency 2002, account 4 is deleted, account 5 has
    // status '' and so counts as live, and account 6 belongs to V.
    account(1, QStringLiteral("U"), QStringLiteral("2001"), 100.5);
    account(2, QStringLiteral("U"), QStringLiteral("2001"), 50, QString(), QStringLiteral("0100"));
    account(3, QStringLiteral("U"), QStringLiteral("2002"), 7);
    account(4, QStringLiteral("U"), QStringLiteral("2001"), 1000, QStringLiteral("D"));
    account(5, QStringLiteral("U"), QStringLiteral("2001"), 1, QStringLiteral(""));  // restored
    account(6, QStringLiteral("V"), QStringLiteral("2001"), 9);

    // One row per currency that U holds: 2001 and 2002.
    EXPECT_EQ(count(QStringLiteral("select * from VsaveTotal where UserID='U'")), 2);
    // 100.5 + 50 + 1 = 151.5. The deleted 1000 is left out. Bill is matched by the name act gives
    // the code, not by the code itself.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select SAll from VsaveTotal where UserID='U' and Bill='人民币'")), 151.5);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select SAll from VsaveTotal where UserID='U' and Bill='美元'")), 7);
    EXPECT_EQ(count(QStringLiteral("select * from VsaveTotal where UserID='nobody'")), 0);
    // The (type, currency) pairs are (0101, 2001), (0100, 2001) and (0101, 2002).
    EXPECT_EQ(count(QStringLiteral("select * from VSaveinfo where UserID='U'")), 3);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select SumAll from VSaveinfo where UserID='U' and ActType='现金' and Bill='人民币'")), 50);
    // 100.5 from account 1 plus 1 from account 5.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select SumAll from VSaveinfo where UserID='U' and ActType='活期存款' and Bill='人民币'")), 101.5);

    // Inserts a Debt row for U in currency 2001. The status is written quoted, so the default is
    // ''.
    const auto loan = [&](int sid, const char* type, double msum, const QString& status = QString()) {
        env->exec(QStringLiteral("insert into Debt (SID, BTYPE, Person, Bdate, Bact, Msum, Reason, Remark, RecStatus, UserID, Bill) "
                                 "values (%1, '%2', 'p', '2026-01-01', 1, %3, '', '', '%4', 'U', '2001')")
                      .arg(sid).arg(QLatin1String(type)).arg(msum).arg(status));
    };
    // Inserts a repayment row in DebtDtl with EnOut 'O'; the status is written quoted.
    const auto repay = [&](int sid, double rsum, const QString& status = QString()) {
        env->exec(QStringLiteral("insert into DebtDtl (SID, EnOut, RAct, RDate, RPerson, RSum, Remark, RecStatus, UserID) "
                                 "values (%1, 'O', 1, '2026-02-01', 'p', %2, '', '%3', 'U')").arg(sid).arg(rsum).arg(status));
    };
    // Loan 1 ends with 300 repaid: the deleted 500 is not counted.
    loan(1, "1", 1000);  repay(1, 300); repay(1, 500, QStringLiteral("D"));
    loan(2, "1", 200);                                    // nothing repaid yet
    loan(3, "0", 400);   repay(3, 400);                    // settled
    loan(4, "0", 100);   repay(4, 150);                    // overpaid
    loan(5, "0", 60);
    loan(6, "1", 999, QStringLiteral("D"));

    // Loans 1 to 5; loan 6 is deleted.
    EXPECT_EQ(count(QStringLiteral("select * from VDebtInfo where UserID='U'")), 5);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select RTSum from VDebtInfo where SID=1")), 300);
    // Read as text, so a loan with no repayments must show 0 and not null.
    EXPECT_EQ(db().Execute(QStringLiteral("select RTSum from VDebtInfo where SID=2")).at(0, 0).toString(), QStringLiteral("0"));
    EXPECT_EQ(one(QStringLiteral("select Bill from VDebtInfo where SID=2")), QStringLiteral("人民币"));
    EXPECT_EQ(one(QStringLiteral("select BillNo from VDebtInfo where SID=2")), QStringLiteral("2001"));
    // Loan 1 (300 < 1000) and loan 2 (0 < 200); repaid loans drop out by this comparison.
    EXPECT_EQ(count(QStringLiteral("select * from VDebtInfo where UserID='U' and BTYPE='1' and RTSum<MSUM")), 2);

    // For type '1' loans: (1000 − 300) + (200 − 0) = 900.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select Remain from VDebtRemain where UserID='U' and BType='债务'")), 900);
    // For type '0' loans: loan 3 is settled, and the overpaid loan 4 adds nothing instead of −50,
    // so only loan 5's 60 remains.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select Remain from VDebtRemain where UserID='U' and BType='债权'")), 60);
    EXPECT_EQ(count(QStringLiteral("select * from VDebtRemain where UserID='V'")), 0);
}

// Each summing view rounds every stored figure to whole cents before adding, and records whose
// status is null count as live.
TEST_F(SchemaTest, EverySummingViewAddsWholeCentsAndCountsRecordsWithoutStatus)
{
    account(1, QStringLiteral("U"), QStringLiteral("2001"), 0);
    // Values as stored: 0.07 and 12.34 have no exact double, and older files
    // hold a converted transfer half with all its binary digits.
    env->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 400)"
              " insert into Tbl_InExData (ID, ClassID, OcurrAmount, CorrActCode, OcurrDate, Abstract, RecStatus, UserID)"
              " select i, case when i <= 100 then '9001' else '9002' end, case when i <= 100 then 0.07 else 12.34 end,"
              " 1, '2026-03-01', '', '', 'U' from n");
    // Three transfer halves of 100/7.1 = 14.0845… each. Each rounds to 14.08, giving 42.24, while
    // rounding the raw sum 42.2535 would give 42.25.
    for (int id = 401; id <= 403; ++id)
        env->exec(QStringLiteral("insert into Tbl_InExData (ID, ClassID, OcurrAmount, CorrActCode, OcurrDate, RecStatus, UserID, IsSum)"
                                 " values (%1, '8011', 100/7.1, 1, '2026-03-02', '', 'U', 'N')").arg(id));
    // A record of an older file that has no status at all is live.
    env->exec("insert into Tbl_InExData (ID, ClassID, OcurrAmount, CorrActCode, OcurrDate, RecStatus, UserID)"
              " values (404, '9003', 5.55, 1, '2026-03-03', null, 'U')");

    const auto text = [&](const QString& sql) { return db().Execute(sql).at(0, 0).toString(); };
    const QString month = QStringLiteral("select Amount from InExtData where UserID='U' and sdate='2026-03' and actid=1 and acode=");
    // 100 × 0.07 = 7 and 300 × 12.34 = 3702, each exact only because the parts are added as whole
    // cents.
    EXPECT_EQ(text(month + "'9001'"), "7");
    EXPECT_EQ(text(month + "'9002'"), "3702");
    EXPECT_EQ(text(month + "'8011'"), "42.24");
    EXPECT_EQ(text(month + "'9003'"), "5.55");
    EXPECT_EQ(text("select Amount from InExData where Acode='8011' limit 1"), "14.08");
    EXPECT_EQ(text("select Amount from InExData where Acode='9003'"), "5.55");
    // 700 + 370200 + 4224 + 555 = 375679 cents over every live record of U.
    EXPECT_EQ(text("select sum(cast(round(Amount*100) as integer)) from InExData where UserID='U'"), "375679");

    // Balances and loans: 1,000,000.10 - 999,999.99 and binary tails.
    account(2, QStringLiteral("U"), QStringLiteral("2001"), 0);
    account(3, QStringLiteral("U"), QStringLiteral("2001"), 0);
    // Gives 0.11 with a binary tail. Accounts 2 and 3 hold 14.08 each after rounding, so 0.11 +
    // 14.08 + 14.08 = 28.27 rather than the 28.28 of the raw sum.
    env->exec("update AccountInfo set Msum = 1000000.10 - 999999.99 where ID = 1");
    env->exec("update AccountInfo set Msum = 100/7.1 where ID in (2, 3)");
    EXPECT_EQ(text("select SumAll from VSaveinfo where UserID='U'"), "28.27");
    EXPECT_EQ(text("select SAll from VsaveTotal where UserID='U'"), "28.27");

    // Loan 2 is 3 × 14.0845… = 42.2535…, which shows as 42.25.
    env->exec("insert into Debt (SID, BTYPE, Person, Bdate, Bact, Msum, RecStatus, UserID, Bill)"
              " values (1, '1', 'p', '2026-01-01', 1, 300.3, '', 'U', '2001'),"
              "        (2, '0', 'q', '2026-01-01', 1, 100/7.1 * 3, '', 'U', '2001')");
    // Loan 1 is repaid 100.1 + 200.2, one of them with a null status that still counts. Loan 2 is
    // repaid 14.08 twice, which makes 28.16.
    env->exec("insert into DebtDtl (SID, EnOut, RAct, RDate, RSum, RecStatus, UserID) values"
              " (1, 'O', 1, '2026-02-01', 100.1, '', 'U'), (1, 'O', 1, '2026-02-02', 200.2, null, 'U'),"
              " (2, 'E', 1, '2026-02-01', 100/7.1, '', 'U'), (2, 'E', 1, '2026-02-02', 100/7.1, '', 'U')");
    EXPECT_EQ(text("select RTSum from VDebtInfo where SID=1"), "300.3");
    // In cents, RTSum and MSUM are both 30030, so loan 1 is not open.
    EXPECT_EQ(count("select * from VDebtInfo where SID=1 and RTSum< MSUM"), 0) << "repaid in full";
    EXPECT_EQ(text("select MSUM from VDebtInfo where SID=2"), "42.25");
    EXPECT_EQ(text("select RTSum from VDebtInfo where SID=2"), "28.16");
    // Only loan 2 stays open: 42.25 − 28.16 = 14.09.
    EXPECT_EQ(text("select Remain from VDebtRemain where UserID='U'"), "14.09");
}

// The SQL rounding from SqlCents must give the same cents as C++ ToCents for every figure, and
// each view must hand the figure back at that cent.
TEST_F(SchemaTest, TheDatabaseCountsEveryStoredFigureAtTheCentTheWindowsShow)
{
    // Figures older files hold, with the double C++ computes for each; half
    // cents that binary cannot hold round away from zero on both sides.
    const struct {
        const char* sql;
        double value;
    } cases[] = {
        {"1.005", 1.005}, {"2.345", 2.345}, {"1.15*0.5", 1.15 * 0.5}, {"0.125", 0.125},
        {"100/7.1", 100 / 7.1}, {"1000000.10-999999.99", 1000000.10 - 999999.99}, {"0.07", 0.07},
        {"0.10999999998603", 0.10999999998603}, {"1234567890123.455", 1234567890123.455}, {"0.004999", 0.004999},
    };
    account(1, QStringLiteral("U"), QStringLiteral("2001"), 0);
    // The id also serves as the month 01 to 10, so each figure is the only record on its date and
    // in its month.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // The reference value that every read below must agree with.
        const Cents cents = ToCents(c.value);
        // SqlCents builds a SQL expression from the figure's text; selecting it must give the same
        // whole number of cents.
        EXPECT_EQ(db().Execute(QStringLiteral("select ") + SqlCents(QLatin1String(c.sql))).at(0, 0).toInt64(), cents);
        ++id;
        // arg(id, 2, 10, '0') pads to two digits, so id 3 gives month "03".
        env->exec(QStringLiteral("insert into Tbl_InExData (ID, ClassID, OcurrAmount, CorrActCode, OcurrDate, RecStatus, UserID)"
                                 " values (%1, '9001', %2, 1, '2026-%3-01', '', 'U')")
                      .arg(id).arg(QLatin1String(c.sql)).arg(id, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(ToCents(num(QStringLiteral("select Amount from InExData where SDate='2026-%1-01'").arg(id, 2, 10, QLatin1Char('0')))),
                  cents);
        EXPECT_EQ(ToCents(num(QStringLiteral("select Amount from InExtData where SDate='2026-%1'").arg(id, 2, 10, QLatin1Char('0')))),
                  cents);
        // The only account of U takes the figure, so VsaveTotal shows that figure alone.
        env->exec(QStringLiteral("update AccountInfo set Msum=%1 where ID=1").arg(QLatin1String(c.sql)));
        EXPECT_EQ(ToCents(num(QStringLiteral("select SAll from VsaveTotal where UserID='U'"))), cents);
    }
}

// A file made by an earlier release keeps the views it was made with, which
// counted each figure as round(x * 100 * (1 + 8e-16)), a balance of seven
// trillion a cent high. The main program brings them up to date at start.
TEST_F(SchemaTest, AFileMadeBeforeGetsTheViewsOfANewFileOnce)
{
    // The views of a new file and their SQL, sorted by name and kept for the comparison after the
    // update.
    const Recordset fresh = db().Execute(QStringLiteral("select name, sql from sqlite_master where type='view' order by name"));
    ASSERT_GE(fresh.RecordCount(), 6);
    // Captures a letters-and-dots column reference inside cents(...), such as I.Msum. The
    // replacement writes it into the older rounding formula.
    static const QRegularExpression call(QStringLiteral("cents\\(([A-Za-z.]+)\\)"));
    {
        // All drops and re-creations run inside one transaction, which is committed below.
        Transaction tx(db());
        for (int r = fresh.RecordCount() - 1; r >= 0; --r)
            db().ExecuteNonQuery(QStringLiteral("drop view ") + fresh.at(r, 0).toString(), {});
        // VDebtRemain reads VDebtInfo: made in the order a file made them.
        for (const char* name : {"InExtData", "InExData", "VSaveinfo", "VsaveTotal", "VDebtInfo", "VDebtRemain"})
            for (int r = 0; r < fresh.RecordCount(); ++r)
                if (fresh.at(r, 0).toString() == QLatin1String(name))
                    db().ExecuteNonQuery(fresh.at(r, 1).toString().replace(
                                             call, QStringLiteral("cast(round(\\1 * 100 * (1 + 8e-16)) AS INTEGER)")),
                                         {});
        tx.commit();
    }
    // No stored definition still calls cents(), so the rewrite reached every use.
    ASSERT_EQ(count(QStringLiteral("select * from sqlite_master where sql like '%cents(%'")), 0);
    // 7e12 + 3e12 = 1e13, or 1e15 cents. The old formula reads one cent more.
    env->exec("insert into AccountInfo (ID, AName, AccountType, Bank, Bill, Msum, UserID) values"
              " (1, 'a', '0101', '1001', '2003', 7000000000000, 'U'), (2, 'b', '0101', '1001', '2003', 3000000000000, 'U')");
    EXPECT_EQ(ToCents(num(QStringLiteral("select SAll from VsaveTotal where UserID='U'"))), 1000000000000001)
        << "the old views read a cent high";

    // updateViews returns how many views it rewrote: here every view, and 0 when nothing differs.
    EXPECT_EQ(schema::updateViews(db()), fresh.RecordCount());
    EXPECT_EQ(ToCents(num(QStringLiteral("select SAll from VsaveTotal where UserID='U'"))), 1000000000000000);
    const Recordset now = db().Execute(QStringLiteral("select name, sql from sqlite_master where type='view' order by name"));
    ASSERT_EQ(now.RecordCount(), fresh.RecordCount());
    // The rebuilt views must match the fresh SQL text exactly, view by view.
    for (int r = 0; r < now.RecordCount(); ++r)
        EXPECT_EQ(now.at(r, 1).toString(), fresh.at(r, 1).toString()) << now.at(r, 0).toString().toStdString();
    // Up to date, the file is not written again.
    EXPECT_EQ(schema::updateViews(db()), 0);
}

// Runs the database-making tool against an environment without a database, then checks the file is
// encrypted and that a second run leaves it untouched.
TEST(DeliveredDatabaseTool, MakesAKeyedFileInTheSystemFolderAndNeverOverwrites)
{
    // false: the environment makes no database file, so the tool is the one that writes it.
    TestEnv env(false);
    const QString path = env.dbPath();
    QProcess tool;
    tool.start(QStringLiteral(PELLORY_MAKEDB), {});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::exists(path));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // Neither the plain SQLite header nor the administrator id appears in the bytes on disk.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("ADMIN"));

    // env.connString() carries the key, so this connection reads the file.
    Connection keyed;
    keyed.Open(env.connString());
    EXPECT_EQ(keyed.Execute(QStringLiteral("select USERID from IUser")).at(0, 0).toString(), QStringLiteral("ADMIN"));
    keyed.Close();

    // Plain SQLite (no key) cannot read it.
    Connection plain;
    // An empty password stands for opening without a key.
    EXPECT_THROW(plain.Open(Connection::MakeConnString(path, QString())), DbError);

    // A second run must fail and leave the file byte for byte as it was.
    tool.start(QStringLiteral(PELLORY_MAKEDB), {});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_NE(tool.exitCode(), 0);
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes);
}
