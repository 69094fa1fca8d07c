// The asset overview (个人资产列表): balances per account type and currency,
// the total line per currency shown as one cell, and what is still open of
// the user's loans; only the signed-in user's live accounts and loans count.
#include "core/ClsMain.h"
#include "ledger/FrmShow.h"
#include "platform/FlexGrid.h"
#include "support/TestEnv.h"
#include "test_detail_fixture.h"

#include <QApplication>
#include <QTimer>

namespace pellory::test {
namespace {

using Rows = std::vector<QStringList>;

class AssetOverviewTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        MainCls().AnimationSleep = [](int) {};
        MainCls().PubLoginID(QStringLiteral("ALICE"));
        // Two currencies, two account types; a deleted account and another
        // user's account that must not count.
        env->exec("insert into AccountInfo (ID,AName,AccountType,Bank,Bill,Msum,UserID,RecStatus) values "
                  "(1,'钱包','0100','1000','2001',100.5,'ALICE',Null),"
                  "(2,'工资卡','0101','1001','2001',200,'ALICE',''),"
                  "(3,'美元户','0101','1001','2002',50,'ALICE',Null),"
                  "(4,'旧卡','0101','1001','2001',999,'ALICE','D'),"
                  "(5,'副卡','0101','1002','2001',300.25,'ALICE',Null),"
                  "(6,'别人的','0100','1000','2001',7777,'BOB',Null)");
        // Loans: a borrowed sum repaid in full (settled), a borrowed sum
        // partly repaid (one repayment deleted), a lent sum in dollars, a
        // deleted loan and another user's loan.
        env->exec("insert into Debt (SID,BTYPE,Person,Bdate,Bact,Msum,RecStatus,UserID,Bill) values "
                  "(1,'1','甲','2024-01-01',2,1000,'','ALICE','2001'),"
                  "(2,'1','乙','2024-01-02',2,500,'','ALICE','2001'),"
                  "(3,'0','丙','2024-01-03',3,300,'','ALICE','2002'),"
                  "(4,'0','丁','2024-01-04',2,1000,'D','ALICE','2001'),"
                  "(5,'1','戊','2024-01-05',6,800,'','BOB','2001')");
        env->exec("insert into DebtDtl (SID,EnOut,RAct,RDate,RSum,RecStatus,UserID) values "
                  "(1,'O',2,'2024-02-01',600,'','ALICE'),"
                  "(1,'O',2,'2024-03-01',400,'','ALICE'),"
                  "(2,'O',2,'2024-02-01',100,'','ALICE'),"
                  "(2,'O',2,'2024-02-02',50,'D','ALICE')");
    }
    void TearDown() override
    {
        MainCls().AnimationSleep = nullptr;
        MainCls().PubLoginID(QString());
        DbTest::TearDown();
    }

    static Rows gridRows(const FlexGrid& grid)
    {
        Rows rows;
        for (int r = 0; r < grid.Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid.Cols(); ++c)
                cells << grid.TextMatrix(r, c);
            rows.push_back(cells);
        }
        return rows;
    }
};

TEST_F(AssetOverviewTest, ListsBalancesTotalsPerCurrencyAndOpenLoans)
{
    FrmShow w;
    w.Form_Load();
    EXPECT_EQ(w.windowTitle(), "个人资产列表");
    const QString total = QStringLiteral("合计： 600.75人民币、50.00美元");
    const Rows expected{
        {"序号", "账户类别", "金额(元)", "币种"},
        {"1", "活期存款", "500.25", "人民币"},
        {"2", "活期存款", "50.00", "美元"},
        {"3", "现金", "100.50", "人民币"},
        {"", total, total, total},
        {"", "", "", ""},
        {"", "债权/债务", "金额(元)", "币种"},
        {"1", "债务", "400.00", "人民币"},
        {"2", "债权", "300.00", "美元"},
    };
    EXPECT_EQ(gridRows(*w.GrdData), expected);
    EXPECT_EQ(w.TotalRow(), 4);
    EXPECT_EQ(w.LoanHeadRow(), 6);

    // The total line reads as one cell across the three columns.
    EXPECT_EQ(w.GrdData->CellSpan(4, FrmShow::ColName), 3);
    EXPECT_EQ(w.GrdData->CellSpan(4, FrmShow::ColCurrency), 0);
    // No other row is merged, the equal headings of row 6 included.
    for (int r = 1; r < w.GrdData->Rows(); ++r)
        if (r != 4) {
            EXPECT_EQ(w.GrdData->CellSpan(r, FrmShow::ColName), 1) << "row " << r;
        }

    // Both heading rows are centred; amounts are right-aligned.
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(w.GrdData->gridModel()->cellAlignment(0, c), flex::AlignCenterCenter);
        EXPECT_EQ(w.GrdData->gridModel()->cellAlignment(6, c), flex::AlignCenterCenter);
    }
    EXPECT_EQ(w.GrdData->gridModel()->cellAlignment(1, FrmShow::ColAmount), flex::AlignRightCenter);
    const int widths[] = {500, 3500, 2000, 1800};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(w.GrdData->ColWidth(c), widths[c]);
}

TEST_F(AssetOverviewTest, AUserWithNothingSeesHeadingsAndAnEmptyTotal)
{
    MainCls().PubLoginID(QStringLiteral("CAROL"));
    FrmShow w;
    w.Form_Load();
    const QString total = QStringLiteral("合计： ");
    const Rows expected{
        {"序号", "账户类别", "金额(元)", "币种"},
        {"", total, total, total},
        {"", "", "", ""},
        {"", "债权/债务", "金额(元)", "币种"},
    };
    EXPECT_EQ(gridRows(*w.GrdData), expected);
    EXPECT_EQ(w.GrdData->CellSpan(1, FrmShow::ColName), 3);
    // The grid opens with a current cell that can move at once.
    EXPECT_GE(w.GrdData->Row(), 1);
}

TEST_F(AssetOverviewTest, AQuoteInTheLoginIdStaysText)
{
    MainCls().PubLoginID(QStringLiteral("O'NEIL"));
    env->exec("insert into AccountInfo (ID,AName,AccountType,Bank,Bill,Msum,UserID) values "
              "(9,'x','0100','1000','2001',12,'O''NEIL')");
    FrmShow w;
    w.Form_Load();
    EXPECT_EQ(w.GrdData->TextMatrix(1, FrmShow::ColAmount), "12.00");
    EXPECT_EQ(w.GrdData->TextMatrix(2, FrmShow::ColName), "合计： 12.00人民币");
}

TEST_F(AssetOverviewTest, OpensModallyAndLoadsOnce)
{
    bool modal = false;
    int rows = 0;
    {
        ModalSteps script;
        script.then("FrmShow", [&](QWidget* shown) {
            auto* w = qobject_cast<FrmShow*>(shown);
            modal = w->isModal();
            rows = w->GrdData->Rows();
            w->close();
        });
        ShowAssetOverview();
    }
    EXPECT_TRUE(modal);
    // Loaded before it was shown, and not a second time by the showing.
    EXPECT_EQ(rows, 9);
}


// The window grows in after it is shown, where its steps are seen: it
// appears collapsed (as small as its layout allows), then grows once to the size it opened with.
TEST_F(AssetOverviewTest, GrowsInOnceAfterItIsShown)
{
    FrmShow w;
    const QSize full = w.size();
    std::vector<QSize> steps;
    MainCls().AnimationSleep = [&](int) { steps.push_back(w.size()); };
    w.Form_Load();
    w.show();
    EXPECT_TRUE(steps.empty());
    EXPECT_LT(w.width(), full.width());
    QCoreApplication::processEvents();
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(w.size(), full);
    w.hide();
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(steps.size(), 10u);
}

} // namespace
} // namespace pellory::test
