// Every write of an amount or a balance in the ledger keeps whole cents:
// records added, edited and deleted, transfers at a factor that does not
// terminate, and the account's own balance. The figures are the ones whose
// binary errors used to show (0.07, 12.34, 1/7.1, 1,000,000.10 - 999,999.99),
// rows written by other programs (below zero, a third decimal), and each case
// checks the stored figures and the balances to the last bit.
#include "core/ClsMain.h"
#include "ledger/AccountStore.h"
#include "ledger/FrmAccountInfo.h"
#include "ledger/FrmEODtl.h"
#include "ledger/InExWriter.h"
#include "platform/Amount.h"
#include "support/ParamNames.h"
#include "support/ScriptedMessages.h"
#include "test_inex_fixture.h"
#include "test_record_window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>
#include <map>
#include <vector>

namespace pellory::test {
namespace {

// An account in a currency priced 7.1: from yuan the factor is 1/7.1.
inline constexpr qint32 kDollar = kFarm;

class MoneyPathsTest : public InExTest {
protected:
    void SetUp() override
    {
        InExTest::SetUp();
        // Hundreds of saves, each its own transaction: no need to wait for
        // the disk on a scratch file.
        env->exec("PRAGMA synchronous=OFF");
        env->exec("insert into act (acode,aname,SYS,UserID) values ('2008','港元','1','ADMIN')");
        env->exec("insert into BillRate (Acode,PName,PPrice,SYS,RecStatus) values ('2008','港元',7.1,'1','')");
        env->exec("update AccountInfo set Bill='2008' where ID=4");
    }

    static InExValues expense(double amount, qint32 account)
    {
        return recordValues(RecordKind::Out, 9001, amount, account);
    }
    static InExValues income(double amount, qint32 account)
    {
        return recordValues(RecordKind::Entry, 8001, amount, account);
    }

    // A transfer at the factor the record window works out for the two accounts.
    static InExValues transfer(double amount, qint32 source, qint32 target)
    {
        return transferValues(amount, source, target,
                              MainCls().GetBillRate(MainCls().GetBillType(source), MainCls().GetBillType(target)));
    }

    static void setBalance(qint32 account, double balance)
    {
        AccountFields f;
        f.name = QStringLiteral("工行");
        f.accountType = QStringLiteral("0101");
        f.bank = QStringLiteral("1001");
        f.number = QStringLiteral("6222");
        f.currency = QStringLiteral("2001");
        f.openDate = QStringLiteral("2024-01-01");
        f.balance = ToCents(balance);
        AccountStore::Update(account, f);
    }
};

class EveryWrite;

struct MoneyPathCase {
    const char* name;
    std::function<void(EveryWrite& t)> act;
    // The OcurrAmount of the live rows of this item, by id.
    const char* item;
    std::vector<Cents> stored;
    std::map<int, Cents> balances;   // accounts not named keep 1000.00
};

// What the test list shows for a case: its description, not its bytes.
inline void PrintTo(const MoneyPathCase& c, std::ostream* os) { *os << c.name; }

class EveryWrite : public MoneyPathsTest, public ::testing::WithParamInterface<MoneyPathCase> {
public:
    static std::vector<MoneyPathCase> Cases();
};

std::vector<MoneyPathCase> EveryWrite::Cases()
{
    return {
        {"0.07 spent 100 times",
         [](EveryWrite&) {
             for (int i = 0; i < 100; ++i)
                 AddInExRecord(expense(0.07, kCash));
         },
         "9001", std::vector<Cents>(100, 7), {{kCash, 99300}}},
        {"12.34 earned 300 times",
         [](EveryWrite&) {
             for (int i = 0; i < 300; ++i)
                 AddInExRecord(income(12.34, kBank));
         },
         "8001", std::vector<Cents>(300, 1234), {{kBank, 470200}}},
        {"0.07 earned 100 times and each deleted again",
         [](EveryWrite&) {
             std::vector<qint32> ids;
             for (int i = 0; i < 100; ++i)
                 ids.push_back(AddInExRecord(income(0.07, kBank)).id);
             for (const qint32 id : ids)
                 DeleteInExRecord(id, RecordKind::Entry);
         },
         "8001", {}, {}},
        {"an expense edited through 100 amounts of 0.07 more each",
         [](EveryWrite&) {
             const qint32 id = AddInExRecord(expense(0.07, kCash)).id;
             for (int i = 2; i <= 100; ++i)
                 EditInExRecord(id, expense(0.07 * i, kCash));
         },
         "9001", {700}, {{kCash, 99300}}},
        {"balance set to 1,000,000.10, then 999,999.99 spent",
         [](EveryWrite&) {
             setBalance(kBank, 1000000.10);
             AddInExRecord(expense(999999.99, kBank));
         },
         "9001", {99999999}, {{kBank, 11}}},
        {"a balance with a binary tail is moved to a cents figure",
         [](EveryWrite& t) {
             t.env->exec("update AccountInfo set Msum=0.1+0.2 where ID=2");
             AddInExRecord(expense(0.1, kBank));
         },
         "9001", {10}, {{kBank, 20}}},
        {"three transfers of 100 at the factor 1/7.1",
         [](EveryWrite&) {
             for (int i = 0; i < 3; ++i)
                 AddInExRecord(transfer(100, kCash, kDollar));
         },
         "8011", {1408, 1408, 1408}, {{kCash, 70000}, {kDollar, 104224}}},
        {"a transfer at 1/7.1 edited to 200, a second one deleted",
         [](EveryWrite&) {
             const qint32 edited = AddInExRecord(transfer(100, kCash, kDollar)).id;
             const qint32 deleted = AddInExRecord(transfer(100, kCash, kDollar)).id;
             EditInExRecord(edited, transfer(200, kCash, kDollar));
             DeleteInExRecord(deleted, RecordKind::Out);
         },
         "8011", {2817}, {{kCash, 80000}, {kDollar, 102817}}},
        {"a transfer at 1/7.1 unlinked",
         [](EveryWrite&) {
             const qint32 id = AddInExRecord(transfer(100, kCash, kDollar)).id;
             EditInExRecord(id, recordValues(RecordKind::Out, 9013, 100, kCash));
         },
         "8011", {}, {{kCash, 90000}}},
        {"an amount with a third decimal is kept at its cent",
         [](EveryWrite&) { AddInExRecord(expense(0.125, kCash)); }, "9001", {13}, {{kCash, 99987}}},
        {"an expense stored below zero, deleted",
         [](EveryWrite& t) { DeleteInExRecord(t.seedRow("9001", -5, kCash), RecordKind::Out); }, "9001", {}, {{kCash, 99500}}},
        {"an income stored below zero, deleted",
         [](EveryWrite& t) { DeleteInExRecord(t.seedRow("8001", -5.55, kBank), RecordKind::Entry); }, "8001", {}, {{kBank, 100555}}},
        {"an expense stored below zero, edited to 3",
         [](EveryWrite& t) { EditInExRecord(t.seedRow("9001", -5.5, kCash), expense(3, kCash)); }, "9001", {300}, {{kCash, 99150}}},
        {"an income stored below zero, edited to 20 on another account",
         [](EveryWrite& t) { EditInExRecord(t.seedRow("8001", -5, kBank), income(20, kGold)); }, "8001", {2000},
         {{kBank, 100500}, {kGold, 102000}}},
        {"a transfer whose receiving half is stored below zero, deleted",
         [](EveryWrite& t) {
             const SaveResult r = AddInExRecord(transfer(100, kCash, kBank));
             // As another program might leave it: the half holds -2.5 and
             // put that on its account.
             t.env->exec(QStringLiteral("update Tbl_InExData set OcurrAmount=-2.5 where ID=%1;"
                                        "update AccountInfo set Msum=997.5 where ID=2").arg(r.partnerId));
             DeleteInExRecord(r.id, RecordKind::Out);
         },
         "8011", {}, {}},
    };
}

TEST_P(EveryWrite, KeepsTheStoredFiguresAndTheBalancesInWholeCents)
{
    const MoneyPathCase& c = GetParam();
    c.act(*this);
    std::vector<double> expected;
    for (const Cents cents : c.stored)
        expected.push_back(CentsToDouble(cents));
    EXPECT_EQ(numbers(QStringLiteral("select OcurrAmount from Tbl_InExData where ClassID='%1' and RecStatus='' "
                                     "order by ID").arg(QLatin1String(c.item))),
              expected);
    for (const auto& [id, sum] : balances()) {
        SCOPED_TRACE(id);
        const auto named = c.balances.find(id);
        EXPECT_EQ(sum, CentsToDouble(named == c.balances.end() ? 100000 : named->second));
    }
}

INSTANTIATE_TEST_SUITE_P(MoneyPaths, EveryWrite, ::testing::ValuesIn(EveryWrite::Cases()),
                         [](const ::testing::TestParamInfo<MoneyPathCase>& info) { return ParamName(info.param.name); });

// The same figures typed into the windows, and what the windows then show.
class MoneyWindowsTest : public RecordWindowTest<MoneyPathsTest> {
protected:
    void SetUp() override
    {
        RecordWindowTest::SetUp();
        MainCls().PubLoginGroupID(Value(QStringLiteral("0002")));
    }

    // The account window of an existing account, loaded.
    static std::unique_ptr<FrmAccountInfo> accountWindow(qint32 id)
    {
        auto d = std::make_unique<FrmAccountInfo>();
        d->OpMode = QStringLiteral("Edit");
        d->AccountID = QString::number(id);
        d->Form_Load();
        return d;
    }

    // The record window for a new row of item on account, as a wizard opens it.
    static FrmEODtl& recordWindow(const char* item, const char* itemName, const char* account, qint32 id = 0,
                                  const char* kind = "OUT")
    {
        return openRecordWindow(id ? 1 : 0, item, itemName, account, id, kind);
    }

    ScriptedMessages boxes;
};

TEST_F(MoneyWindowsTest, TheWindowsShowTheCentsThatWereTyped)
{
    // 1,000,000.10 typed as the balance, 999,999.99 typed as an expense.
    {
        auto d = accountWindow(kBank);
        d->TxtAccount->setText(QStringLiteral("6222"));
        d->TxtMsum->setText(QStringLiteral("1000000.10"));
        d->CmdOk->click();
        ASSERT_TRUE(d->IsSaved) << boxes.lastText().toStdString();
    }
    FrmEODtl& spend = recordWindow("9001", "餐饮", "工行");
    spend.TxtMsum->setText(QStringLiteral("999999.99"));
    spend.CmdOk->click();
    ASSERT_TRUE(spend.SaveOK) << boxes.lastText().toStdString();
    EXPECT_EQ(accountWindow(kBank)->TxtMsum->text(), QStringLiteral("0.11"));

    // Three transfers of 100 from yuan into the account priced 7.1.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        boxes.answer(mb::Yes);
        FrmEODtl& w = recordWindow("9013", "转账转出", "现金");
        w.TxtMsum->setText(QStringLiteral("100"));
        w.ChkOK->setChecked(true);
        w.CboActNm->setCurrentIndex(w.CboActNm->findData(kDollar));
        w.CmdOk->click();
        ASSERT_TRUE(w.SaveOK) << boxes.lastText().toStdString();
    }
    EXPECT_EQ(accountWindow(kDollar)->TxtMsum->text(), QStringLiteral("1042.24"));
    EXPECT_EQ(accountWindow(kCash)->TxtMsum->text(), QStringLiteral("700"));
    const qint32 received = env->scalar("select max(ID) from Tbl_InExData where ClassID='8011'").toInt();
    FrmEODtl& half = recordWindow("8011", "转账转入", "农行", received, "ENTRY");
    EXPECT_EQ(half.TxtMsum->text(), QStringLiteral("14.08"));
    half.reject();

    // A third decimal is refused, and nothing moves.
    const auto before = balances();
    FrmEODtl& refused = recordWindow("9001", "餐饮", "工行");
    refused.TxtMsum->setText(QStringLiteral("0.125"));
    refused.CmdOk->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入正确的收支发生额!"));
    EXPECT_FALSE(refused.SaveOK);
    refused.reject();
    // So is an amount that the factor 7.1 takes beyond what any ledger holds.
    boxes.answer(mb::Yes);
    FrmEODtl& beyond = recordWindow("9013", "转账转出", "农行");
    beyond.TxtMsum->setText(QStringLiteral("1000000000000"));
    beyond.ChkOK->setChecked(true);
    beyond.CboActNm->setCurrentIndex(beyond.CboActNm->findData(kCash));
    beyond.CmdOk->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入正确的收支发生额!"));
    EXPECT_FALSE(beyond.SaveOK);
    EXPECT_EQ(balances(), before);
    EXPECT_EQ(accountWindow(kBank)->TxtMsum->text(), QStringLiteral("0.11"));
}

} // namespace
} // namespace pellory::test
