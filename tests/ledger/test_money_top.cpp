// Balances at the top of the range the program keeps to the cent
// (9,999,999,999,999.99 either way): incomes of a trillion add up exactly,
// a cent in and out leaves no cent behind, a move past the top is refused in
// words with nothing written, every window shows such a balance to its cent
// and saves it as it stands, and a transfer converted to less than a cent is
// refused before anything is written.
#include "core/ClsMain.h"
#include "core/SqlPieces.h"
#include "ledger/AccountStore.h"
#include "ledger/FrmAccount.h"
#include "ledger/FrmAccountInfo.h"
#include "ledger/FrmEODtl.h"
#include "ledger/FrmShow.h"
#include "ledger/InExWriter.h"
#include "platform/Amount.h"
#include "platform/FlexGrid.h"
#include "support/ScriptedMessages.h"
#include "test_inex_fixture.h"
#include "test_record_window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace pellory::test {
namespace {

const QString kTop = QStringLiteral("9999999999999.99");

class MoneyTopTest : public RecordWindowTest<InExTest> {
protected:
    void SetUp() override
    {
        RecordWindowTest::SetUp();
        MainCls().PubLoginGroupID(Value(QStringLiteral("0002")));
        env->exec("PRAGMA synchronous=OFF");
    }

    // The balance as the engine counts it, in cents, and as stored.
    Cents cents(qint32 account)
    {
        return db().Execute(QStringLiteral("select cents(Msum) from AccountInfo where ID=?"), {account}).at(0, 0).toInt64();
    }
    double stored(qint32 account)
    {
        return db().Execute(QStringLiteral("select Msum from AccountInfo where ID=?"), {account}).at(0, 0).toDouble();
    }
    void setBalance(qint32 account, const QString& figure)
    {
        env->exec(QStringLiteral("update AccountInfo set Msum=%1 where ID=%2").arg(figure).arg(account));
    }
    // Everything an action could touch, as one text.
    QString state()
    {
        QStringList rows;
        for (const char* sql : {"select ID, quote(Msum) from AccountInfo order by ID",
                                "select ID, quote(OcurrAmount), RecStatus from Tbl_InExData order by ID",
                                "select SID, quote(Msum), RecStatus from Debt order by SID"}) {
            const Recordset rs = db().Execute(QString::fromLatin1(sql));
            for (int r = 0; r < rs.RecordCount(); ++r)
                rows << rs.at(r, 0).toString() + u' ' + rs.at(r, 1).toString();
        }
        return rows.join(u'\n');
    }

    static InExValues record(RecordKind kind, const char* yuan, qint32 account)
    {
        InExValues v;
        v.kind = kind;
        v.itemCode = kind == RecordKind::Entry ? 8001 : 9001;
        v.amount = *ParseCents(QString::fromLatin1(yuan));
        v.account = account;
        v.date = QDate(2026, 12, 1);
        return v;
    }

    ScriptedMessages boxes;
};

TEST_F(MoneyTopTest, BalancesUpToTheTopMoveByWholeCentsAndNoMoveGoesPastIt)
{
    setBalance(kBank, QStringLiteral("0"));
    for (int i = 1; i <= 6; ++i)
        AddInExRecord(record(RecordKind::Entry, "1000000000000", kBank));
    EXPECT_EQ(cents(kBank), 600000000000000);
    // Five pairs of a cent in and a cent out leave no cent behind.
    for (int i = 0; i < 5; ++i) {
        AddInExRecord(record(RecordKind::Entry, "0.01", kBank));
        AddInExRecord(record(RecordKind::Out, "0.01", kBank));
    }
    EXPECT_EQ(cents(kBank), 600000000000000);
    EXPECT_EQ(stored(kBank), 6e12);
    // Each further trillion lands exactly, up to the top itself.
    for (int i = 7; i <= 9; ++i) {
        AddInExRecord(record(RecordKind::Entry, "1000000000000", kBank));
        EXPECT_EQ(stored(kBank), i * 1e12);
    }
    AddInExRecord(record(RecordKind::Entry, "999999999999.99", kBank));
    EXPECT_EQ(cents(kBank), kMaxBalanceCents);
    EXPECT_EQ(FormatCents(ToCents(stored(kBank))), kTop);

    // One cent more is refused with the account's name, and nothing stays.
    const QString before = state();
    try {
        AddInExRecord(record(RecordKind::Entry, "0.01", kBank));
        ADD_FAILURE() << "a cent past the top was taken";
    } catch (const BalanceBeyondRange& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("工行"))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(kTop));
    }
    EXPECT_EQ(state(), before);
    // So is every other road onto that balance: the receiving half of a
    // transfer (its source keeps its money), an expense deleted and so given
    // back.
    InExValues transfer = record(RecordKind::Out, "5", kCash);
    transfer.itemCode = inexitem::TransferOut;
    transfer.transfer = true;
    transfer.target = kBank;
    EXPECT_THROW(AddInExRecord(transfer), BalanceBeyondRange);
    EXPECT_EQ(state(), before);
    const qint32 spent = AddInExRecord(record(RecordKind::Out, "0.01", kBank)).id;
    AddInExRecord(record(RecordKind::Entry, "0.01", kBank));
    const QString full = state();
    EXPECT_THROW(DeleteInExRecord(spent, RecordKind::Out), BalanceBeyondRange);
    EXPECT_EQ(state(), full);
    // Away from the top it moves as ever.
    AddInExRecord(record(RecordKind::Out, "0.01", kBank));
    EXPECT_EQ(cents(kBank), kMaxBalanceCents - 1);

    // The same below zero.
    setBalance(kCash, QStringLiteral("-") + kTop);
    const QString below = state();
    EXPECT_THROW(AddInExRecord(record(RecordKind::Out, "0.01", kCash)), BalanceBeyondRange);
    EXPECT_EQ(state(), below);
    AddInExRecord(record(RecordKind::Entry, "0.01", kCash));
    EXPECT_EQ(cents(kCash), 1 - kMaxBalanceCents);

    // A larger balance an older file holds may come down, never go up.
    setBalance(kFarm, QStringLiteral("20000000000000.05"));
    EXPECT_THROW(AddInExRecord(record(RecordKind::Entry, "0.01", kFarm)), BalanceBeyondRange);
    AddInExRecord(record(RecordKind::Out, "0.01", kFarm));
    EXPECT_EQ(cents(kFarm), 2000000000000004);
}

TEST_F(MoneyTopTest, WindowsShowBalancesAtTheTopToTheirCent)
{
    // Two 欧元 accounts of exactly five trillion, and nothing else.
    env->exec("update AccountInfo set RecStatus='D' where ID in (3, 4)");
    env->exec("update AccountInfo set Bill='2003', AccountType='0101', Msum=5000000000000 where ID in (1, 2)");
    FrmShow overview;
    overview.Form_Load();
    const FlexGrid& o = *overview.GrdData;
    ASSERT_GE(o.Rows(), 3);
    EXPECT_EQ(o.TextMatrix(1, FrmShow::ColAmount), QStringLiteral("10000000000000.00"));
    EXPECT_EQ(o.TextMatrix(2, FrmShow::ColName), QStringLiteral("合计： 10000000000000.00欧元"));

    FrmAccount accounts;
    accounts.Form_Load();
    const FlexGrid& g = *accounts.GrdData;
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(1, AccountStore::ColBalance), QStringLiteral("5000000000000.00"));
    EXPECT_EQ(g.TextMatrix(3, AccountStore::ColBalance), QStringLiteral("10000000000000"));

    // The top itself and the figures just below it, as the grids write them.
    env->exec(QStringLiteral("update AccountInfo set Msum=%1 where ID=1").arg(kTop));
    env->exec("update AccountInfo set Msum=-9999999999999.98 where ID=2");
    accounts.Form_Load();
    EXPECT_EQ(g.TextMatrix(1, AccountStore::ColBalance), kTop);
    EXPECT_EQ(g.TextMatrix(2, AccountStore::ColBalance), QStringLiteral("-9999999999999.98"));
    EXPECT_EQ(g.TextMatrix(3, AccountStore::ColBalance), QStringLiteral("0.01"));

    // A total past ten trillion has sixteen digits, and its last cent shows.
    env->exec("update AccountInfo set Msum=0.02 where ID=2");
    FrmShow past;
    past.Form_Load();
    EXPECT_EQ(past.GrdData->TextMatrix(1, FrmShow::ColAmount), QStringLiteral("10000000000000.01"));
    EXPECT_EQ(past.GrdData->TextMatrix(2, FrmShow::ColName), QStringLiteral("合计： 10000000000000.01欧元"));
    accounts.Form_Load();
    EXPECT_EQ(g.TextMatrix(3, AccountStore::ColBalance), QStringLiteral("10000000000000.01"));
}

TEST_F(MoneyTopTest, TheAccountWindowSavesAnAccountAsItStands)
{
    struct Case {
        const char* stored;    // the balance the account holds
        const char* shown;     // what the balance box shows
    };
    const Case cases[] = {
        {"6000000000000.1", "6000000000000.1"},
        {"9999999999999.99", "9999999999999.99"},
        {"-9999999999999.99", "-9999999999999.99"},
        // Past the top, as an older file may hold it: shown and kept.
        {"20000000000000.05", "20000000000000.05"},
        {"1.005", "1.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        setBalance(kBank, QString::fromLatin1(c.stored));
        const Cents held = cents(kBank);
        FrmAccountInfo d;
        d.OpMode = QStringLiteral("Edit");
        d.AccountID = QString::number(kBank);
        d.Form_Load();
        EXPECT_EQ(d.TxtMsum->text(), QString::fromLatin1(c.shown));
        d.TxtRemark->setText(QStringLiteral("只改说明"));
        d.TxtAccount->setText(QStringLiteral("6222"));
        d.CmdOk->click();
        ASSERT_TRUE(d.IsSaved) << boxes.lastText().toStdString();
        EXPECT_EQ(cents(kBank), held);
        EXPECT_EQ(env->scalar("select Remark from AccountInfo where ID=2"), QStringLiteral("只改说明"));
    }
    // A typed balance is one up to the top, no more.
    for (const auto& [typed, ok] : {std::pair{"9999999999999.99", true}, std::pair{"-9999999999999.99", true},
                                    std::pair{"10000000000000", false}, std::pair{"20000000000000.05", false}}) {
        SCOPED_TRACE(typed);
        setBalance(kBank, QStringLiteral("5"));
        FrmAccountInfo d;
        d.OpMode = QStringLiteral("Edit");
        d.AccountID = QString::number(kBank);
        d.Form_Load();
        d.TxtMsum->setText(QString::fromLatin1(typed));
        d.CmdOk->click();
        EXPECT_EQ(d.IsSaved, ok);
        EXPECT_EQ(FormatCents(cents(kBank)), ok ? QString::fromLatin1(typed) : QStringLiteral("5.00"));
        if (!ok) {
            EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入正确的当前余额!"));
        }
    }
}

TEST_F(MoneyTopTest, ATransferConvertedToLessThanACentIsRefusedBeforeAnythingIsWritten)
{
    // The gold account's currency at a price of 0.0001 yuan.
    env->exec("update BillRate set PPrice=0.0001 where Acode='2007'");
    struct Case {
        const char* amount;
        const char* received;   // nothing: refused
    };
    const Case cases[] = {{"0.01", nullptr}, {"49.99", nullptr}, {"50", "0.01"}, {"12345.67", "1.23"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const QString before = state();
        boxes.answer(mb::Yes);
        FrmEODtl& w = openRecordWindow(0, "9013", "转账转出", "金币户");
        w.TxtMsum->setText(QString::fromLatin1(c.amount));
        w.ChkOK->setChecked(true);
        w.CboActNm->setCurrentIndex(w.CboActNm->findData(kBank));
        w.CmdOk->click();
        if (!c.received) {
            EXPECT_FALSE(w.SaveOK);
            EXPECT_EQ(boxes.lastText(), QStringLiteral("按汇率折算后转入的金额不足 0.01，不能转账！"));
            EXPECT_EQ(state(), before);
            w.reject();
            // The store refuses it too, whoever calls it.
            InExValues v = record(RecordKind::Out, c.amount, kGold);
            v.itemCode = inexitem::TransferOut;
            v.transfer = true;
            v.target = kBank;
            v.rate = 0.0001;
            EXPECT_THROW(AddInExRecord(v), std::invalid_argument);
            EXPECT_EQ(state(), before);
        } else {
            ASSERT_TRUE(w.SaveOK) << boxes.lastText().toStdString();
            EXPECT_EQ(FormatCents(ToCents(env->scalar("select OcurrAmount from Tbl_InExData where ClassID='8011' "
                                                      "order by ID desc limit 1")
                                              .toDouble())),
                      QString::fromLatin1(c.received));
        }
    }
}

} // namespace
} // namespace pellory::test
