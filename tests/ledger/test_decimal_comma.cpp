// The ledger under a locale that writes 12,5 for twelve and a half: records,
// transfers, balances, prices and month totals go through the same round
// trips as under the C locale and come out the same to the cent.
#include "core/ClsMain.h"
#include "ledger/AccountStore.h"
#include "ledger/CodeStore.h"
#include "ledger/FrmAccountInfo.h"
#include "ledger/FrmInOutTotals.h"
#include "ledger/FrmInfo.h"
#include "ledger/ModFunction.h"
#include "support/DecimalCommaLocale.h"
#include "test_detail_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

namespace pellory::test {
namespace {

class DecimalCommaTest : public LedgerWindowTest {
protected:
    void SetUp() override
    {
        LedgerWindowTest::SetUp();
        MainCls().PubLoginGroupID(Value(QStringLiteral("0002")));
    }

    // Every balance as stored.
    QString balanceTexts()
    {
        QStringList out;
        for (const auto& [id, sum] : balances())
            out << QString::number(id) + u'=' + QString::number(sum, 'g', 15);
        return out.join(u' ');
    }

    // The observations of one pass through the ledger, step by step, one a line.
    std::string run()
    {
        QStringList seen;
        const auto note = [&](const char* step, const QString& what) { seen << QLatin1String(step) + u' ' + what; };

        // A record added and deleted gives back exactly what it took.
        const qint32 meal = add(9001, 12.5, kCash);
        note("add 12.5", balanceTexts());
        DeleteInExRecord(meal, RecordKind::Out);
        note("delete", balanceTexts());

        // An edit moves the old amount back and the new one off.
        const qint32 rent = add(9002, 30.25, kCash);
        InExValues edited;
        edited.kind = RecordKind::Out;
        edited.itemCode = 9002;
        edited.amount = 4075;
        edited.account = kBank;
        edited.date = kDay;
        EditInExRecord(rent, edited);
        note("edit 30.25 -> 40.75 elsewhere", balanceTexts());

        // The price of the gold currency typed in the code window.
        auto codes = ModFunction::NewInfoWindow(QStringLiteral("20"));
        codes->Form_Load();
        for (int r = 1; r < codes->GrdData->Rows(); ++r)
            if (codes->GrdData->TextMatrix(r, 2) == u"2007")
                codes->GrdData->setRow(r);
        codes->CmdEdit->click();
        note("price shown", codes->TxtBillRate->text());
        codes->TxtBillRate->setText(QStringLiteral("12.5"));
        codes->CmdSave->click();
        note("price stored", env->scalar("select PPrice from BillRate where Acode='2007'"));
        const double factor = MainCls().GetBillRate(QStringLiteral("2007"), QStringLiteral("2001"));
        note("factor", QString::number(factor, 'g', 15));

        // A transfer out of the gold account at that factor, edited, deleted.
        const SaveResult pair = transfer(9013, 10.5, kGold, kBank, factor);
        note("transfer", balanceTexts());
        InExValues smaller;
        smaller.itemCode = 9013;
        smaller.amount = 225;
        smaller.account = kGold;
        smaller.date = kDay;
        smaller.transfer = true;
        smaller.target = kBank;
        smaller.rate = factor;
        EditInExRecord(pair.id, smaller);
        note("transfer edited", balanceTexts());
        DeleteInExRecord(pair.id, RecordKind::Out);
        note("transfer deleted", balanceTexts());

        // An account's balance survives an edit of its remark, and a new
        // account keeps the fraction typed.
        env->exec("update AccountInfo set Msum=1234.56, Account='6222', Bill='2001' where ID=4");
        {
            FrmAccountInfo d;
            d.OpMode = QStringLiteral("Edit");
            d.AccountID = QStringLiteral("4");
            d.Form_Load();
            note("balance shown", d.TxtMsum->text());
            d.TxtRemark->setText(QStringLiteral("改了说明"));
            d.CmdOk->click();
        }
        {
            FrmAccountInfo d;
            d.OpMode = QStringLiteral("AddNew");
            d.Form_Load();
            d.TxtAName->setText(QStringLiteral("新户"));
            d.TxtAccount->setText(QStringLiteral("1"));
            d.TxtMsum->setText(QStringLiteral("12.5"));
            d.CmdOk->click();
        }
        note("accounts", balanceTexts());

        // A month total with cents, shown by the totals window.
        for (double amount : {800000.5, 36760.41})
            add(9003, amount, kFarm);
        FrmInOutTotals totals(RecordKind::Out);
        totals.Form_Load();
        totals.CboActName->setCurrentIndex(totals.CboActName->findText(QStringLiteral("农行")));
        totals.DTPicker->setDate(kDay);
        note("month total", totals.GrdData->TextMatrix(totals.GrdData->Rows() - 1, FrmInOutTotals::ColAmount));
        return seen.join(u'\n').toStdString();
    }
};

TEST_F(DecimalCommaTest, TheLedgerGivesTheSameFiguresAsUnderTheCLocale)
{
    const std::string plain = run();
    const QStringList expected = {
        "add 12.5 1=987.5 2=1000 3=1000 4=1000 5=1000",
        "delete 1=1000 2=1000 3=1000 4=1000 5=1000",
        "edit 30.25 -> 40.75 elsewhere 1=1000 2=959.25 3=1000 4=1000 5=1000",
        "price shown 8.0000",
        "price stored 12.5",
        "factor 12.5",
        "transfer 1=1000 2=1090.5 3=989.5 4=1000 5=1000",
        // 2.25 at the factor 12.5 is 28.125: the partner holds 28.13.
        "transfer edited 1=1000 2=987.38 3=997.75 4=1000 5=1000",
        "transfer deleted 1=1000 2=959.25 3=1000 4=1000 5=1000",
        "balance shown 1234.56",
        "accounts 1=1000 2=959.25 3=1000 4=1234.56 5=1000 6=12.5",
        "month total  836760.91",
    };
    EXPECT_EQ(plain, expected.join(u'\n').toStdString());

    TearDown();
    SetUp();
    DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale can be had on this machine";
    // The C library itself now reads "12.5" as 12: the faults this guards
    // against came from such readings.
    ASSERT_EQ(std::strtod("12.5", nullptr), 12.0);
    EXPECT_EQ(run(), plain);
}

} // namespace
} // namespace pellory::test
