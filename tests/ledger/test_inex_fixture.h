#pragma once
// A small ledger for the record tests: four accounts of the signed-in user
// with 1000 each (the third in a currency priced 8, so a transfer from it into
// the yuan accounts has the factor 8) and one account of another user.
#include "core/ClsMain.h"
#include "ledger/InExWriter.h"
#include "support/BalanceTest.h"

namespace pellory::test {

inline constexpr const char* kInExUser = "ADMIN";

// Account ids of the fixture.
enum : qint32 { kCash = 1, kBank = 2, kGold = 3, kFarm = 4, kForeign = 5 };

class InExTest : public BalanceTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        MainCls().PubLoginID(QString::fromLatin1(kInExUser));
        env->exec("insert into act (acode,aname,SYS,UserID) values ('2007','金币','1','ADMIN')");
        env->exec("insert into BillRate (Acode,PName,PPrice,SYS,RecStatus) values ('2007','金币',8,'1','')");
        env->exec("insert into AccountInfo (ID,AName,AccountType,Bank,Bill,Msum,UserID) values "
                  "(1,'现金','0100','1000','2001',1000,'ADMIN'),"
                  "(2,'工行','0101','1001','2001',1000,'ADMIN'),"
                  "(3,'金币户','0101','1003','2007',1000,'ADMIN'),"
                  "(4,'农行','0101','1002','2001',1000,'ADMIN'),"
                  "(5,'别人的','0101','1002','2001',1000,'BOB')");
    }

    // What the record window hands the writer for a row of item on account.
    static InExValues recordValues(RecordKind kind, int item, double amount, qint32 account)
    {
        InExValues v;
        v.kind = kind;
        v.itemCode = item;
        v.amount = ToCents(amount);
        v.account = account;
        v.date = QDate(2024, 5, 6);
        return v;
    }

    // A transfer of amount from source into target at rate.
    static InExValues transferValues(double amount, qint32 source, qint32 target, double rate, int item = 9013)
    {
        InExValues v = recordValues(RecordKind::Out, item, amount, source);
        v.transfer = true;
        v.target = target;
        v.rate = rate;
        return v;
    }

    QString field(qint32 id, const char* column)
    {
        return env->scalar(QStringLiteral("select %1 from Tbl_InExData where ID=%2").arg(QLatin1String(column)).arg(id));
    }

    // Everything a save could touch, as one text.
    QString snapshot()
    {
        return env->scalar("select group_concat(x, '|') from ("
                           " select ID||','||ClassID||','||OcurrAmount||','||CorrActCode||','||OcurrDate||','||"
                           " coalesce(Abstract,'')||','||coalesce(RecStatus,'')||','||IsSum||','||BakID||','||BakAct as x"
                           " from Tbl_InExData union all select 'A'||ID||'='||Msum from AccountInfo)");
    }

    // A row written straight into the table, with no balance move of its own.
    qint32 seedRow(const char* item, double amount, qint32 account)
    {
        const qint32 id = MainCls().GetDtlID();
        env->exec(QStringLiteral("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,RecStatus,UserID)"
                                 " values (%1,'%2',%3,%4,'2024-01-01','','','ADMIN')")
                      .arg(id).arg(QLatin1String(item)).arg(amount).arg(account));
        return id;
    }
};

} // namespace pellory::test
