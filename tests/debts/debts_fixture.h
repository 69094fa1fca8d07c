/*
 * Builds the loan test fixture on top of the balance test base. SetUp signs in as kDebtUser and
 * inserts four accounts. The loan and repay helpers build value sets with fixed person, date and
 * reason. snapshot flattens Debt, DebtDtl and AccountInfo into one string, so a test can compare
 * before and after an action.
 */
#pragma once
// A small book for the loan tests: three accounts of the signed-in user with
// 1000 each (two in yuan, one in dollars) and one yuan account of another user.
#include "core/ClsMain.h"
#include "debts/DebtStore.h"
#include "support/BalanceTest.h"

namespace pellory::test {

inline constexpr const char* kDebtUser = "ADMIN";

// These match the ID column inserted in SetUp; kOther is the account of user BOB.
enum : qint32 { kCash = 1, kBank = 2, kDollar = 3, kOther = 4 };

class DebtTest : public BalanceTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        MainCls().PubLoginID(QString::fromLatin1(kDebtUser));
        MainCls().PubLoginName(QStringLiteral("管理员"));
        env->exec("insert into AccountInfo (ID,AName,AccountType,Bank,Bill,Msum,UserID) values "
                  "(1,'现金','0100','1000','2001',1000,'ADMIN'),"
                  "(2,'工行','0101','1001','2001',1000,'ADMIN'),"
                  "(3,'美元户','0101','1001','2002',1000,'ADMIN'),"
                  "(4,'别人的','0101','1002','2001',1000,'BOB')");
    }

    // The default currency "2001" equals the Bill of the yuan accounts; pass "2002" for kDollar.
    static debts::LoanValues loan(double amount, qint32 account, const char* currency = "2001")
    {
        debts::LoanValues v;
        v.person = QStringLiteral("张三");
        v.date = QDate(2026, 3, 1);
        v.account = account;
        v.amount = ToCents(amount);
        v.reason = QStringLiteral("买车");
        v.currency = QLatin1String(currency);
        return v;
    }

    static debts::RepayValues repay(double amount, qint32 account)
    {
        debts::RepayValues v;
        v.account = account;
        v.amount = ToCents(amount);
        v.date = QDate(2026, 4, 1);
        v.person = QStringLiteral("李四");
        return v;
    }

    // Everything an action could touch, as one text.
    QString snapshot()
    {
        // Rows are tagged L, R or A with their key, so one comparison catches any changed, added
        // or removed row. coalesce stops a null RecStatus from turning the whole line null under
        // ||.
        return env->scalar("select group_concat(x, '|') from ("
                           " select 'L'||SID||','||BTYPE||','||Person||','||Bact||','||Msum||','||coalesce(RecStatus,'')||','||Bill as x from Debt"
                           " union all select 'R'||SDID||','||SID||','||RAct||','||RSum||','||coalesce(RecStatus,'') from DebtDtl"
                           " union all select 'A'||ID||'='||Msum from AccountInfo)");
    }
};

} // namespace pellory::test
