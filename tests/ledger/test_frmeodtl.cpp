// The record window driven headless: what it offers on opening, the checks
// and the currency question of a save, and that each opening starts afresh.
#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "ledger/FrmEODtl.h"
#include "support/InjectedFailure.h"
#include "support/ScriptedMessages.h"
#include "test_inex_fixture.h"
#include "test_record_window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace pellory::test {
namespace {

// The question a transfer between accounts of different currencies asks. The tests script Yes or
// No to it, and No leaves the window open with nothing written.
const QString kAsk = QStringLiteral("两个账户的币种不一样，是否按汇率对换转账？\n点<否>请重新选择相同币种的账户。");
const QString kSaved = QStringLiteral("保存成功！");

// The entries of a list, in name order, as one readable text.
std::string itemTexts(const QComboBox* cbo)
{
    // Sorted, so that the database's order of entries does not matter.
    QStringList texts;
    for (int i = 0; i < cbo->count(); ++i)
        texts << cbo->itemText(i);
    texts.sort();
    return texts.join(u',').toStdString();
}

// Puts the expected names into the same sorted, comma-joined form as itemTexts, so the two compare
// as plain strings.
std::string sorted(QStringList texts)
{
    texts.sort();
    return texts.join(u',').toStdString();
}

// Record window tests on top of the income/expense fixture; openRecordWindow comes from
// RecordWindowTest.
class FrmEODtlTest : public RecordWindowTest<InExTest> {
protected:
    QStringList texts() const
    {
        QStringList t;
        for (const ShownBox& b : boxes.boxes)
            t << b.text;
        return t;
    }

    // Picks the target by the account id held as the item's data. findData gives -1 when the id is
    // not offered, which leaves no target selected.
    static void selectTarget(FrmEODtl& w, qint32 account)
    {
        w.CboActNm->setCurrentIndex(w.CboActNm->findData(account));
    }

    ScriptedMessages boxes;
};

TEST_F(FrmEODtlTest, AddingOffersTheOpenersAccountAndItemLocked)
{
    struct Case {
        const char* item;
        const char* itemName;
        const char* account;
        const char* kind;
        // Whether the link tick box and its frame are visible for this item.
        bool transferShown;
        // The account names offered as transfer targets; the opener's own account is never among
        // them.
        QStringList targets;
    };
    const Case cases[] = {
        {"9001", "餐饮", "工行", "OUT", false, {}},
        {"8001", "工资", "农行", "ENTRY", false, {}},
        // A transfer goes to any other account of the user, a withdrawal into cash only.
        {"9013", "转账转出", "工行", "OUT", true, {"现金", "金币户", "农行"}},
        {"9014", "存款转出", "金币户", "OUT", true, {"现金", "工行", "农行"}},
        {"9015", "提取现金", "工行", "OUT", true, {"现金"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        FrmEODtl& w = openRecordWindow(0, c.item, c.itemName, c.account, 0, c.kind);
        EXPECT_EQ(w.windowTitle(), "收支信息");
        EXPECT_EQ(w.CboActName->currentText(), QString::fromUtf8(c.account));
        EXPECT_EQ(w.CboType->currentText(), QString::fromUtf8(c.itemName));
        EXPECT_EQ(w.CboType->currentData().toInt(), QString::fromUtf8(c.item).toInt());
        // When adding, the account and the item stay fixed to what the opener passed in.
        EXPECT_FALSE(w.CboActName->isEnabled());
        EXPECT_FALSE(w.CboType->isEnabled());
        // All four accounts are offered whatever the item.
        EXPECT_EQ(itemTexts(w.CboActName), sorted({"现金", "工行", "金币户", "农行"}));
        EXPECT_EQ(w.TxtMsum->text(), "0.00");
        EXPECT_EQ(w.TxtRemark->text(), "");
        EXPECT_EQ(w.DTPicker->date(), QDate::currentDate());
        EXPECT_EQ(w.ChkOK->isVisible(), c.transferShown);
        EXPECT_EQ(w.FrameA->isVisible(), c.transferShown);
        EXPECT_FALSE(w.ChkOK->isChecked());
        // The target list stays disabled until the link box is ticked, as the next steps show.
        EXPECT_FALSE(w.CboActNm->isEnabled());
        EXPECT_EQ(itemTexts(w.CboActNm), sorted(c.targets));
        if (c.transferShown) {
            // For a transfer item, the first target is already selected when the window opens.
            EXPECT_EQ(w.CboActNm->currentIndex(), 0);
        }
        w.ChkOK->setChecked(true);
        EXPECT_TRUE(w.CboActNm->isEnabled());
        // Exit hides the window without saving; no case shows any box.
        w.CmdExit->click();
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.SaveOK);
    }
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(FrmEODtlTest, EveryNamedControlIsFoundByItsName)
{
    FrmEODtl& w = FrmEODtl::Default();
    // Each control must carry its name as its object name, so findChild finds it.
    for (const char* name : {"CboType", "CboActName", "TxtMsum", "DTPicker", "TxtRemark", "ChkOK", "FrameA", "CboActNm",
                             "CmdOk", "CmdExit", "TxtType"})
        EXPECT_NE(w.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(w.DTPicker->displayFormat(), "yyyy-MM-dd");
}

TEST_F(FrmEODtlTest, PlainAddAndEditThroughTheWindow)
{
    FrmEODtl& add = openRecordWindow(0, "8001", "工资", "农行", 0, "ENTRY");
    add.TxtMsum->setText("100");
    // Spaces on both sides are trimmed away; the apostrophe is stored as typed.
    add.TxtRemark->setText("  It's mine ");
    add.DTPicker->setDate(QDate(2024, 3, 9));
    auto before = balances();
    add.CmdOk->click();
    EXPECT_EQ(texts(), QStringList{kSaved});
    EXPECT_TRUE(add.SaveOK);
    EXPECT_FALSE(add.isVisible());
    EXPECT_EQ(deltasSince(before), (Deltas{{kFarm, 100}}));
    // The new row is taken to be the one with the highest id.
    const qint32 id = env->scalar("select max(ID) from Tbl_InExData").toInt();
    EXPECT_EQ(field(id, "Abstract"), "It's mine");
    EXPECT_EQ(field(id, "OcurrDate"), "2024-03-09");
    EXPECT_EQ(field(id, "ClassID"), "8001");

    // The seeded row's date is expected to be 2024-01-01.
    const qint32 expense = seedRow("9001", 12.5, kGold);
    FrmEODtl& edit = openRecordWindow(1, "9001", "餐饮", "金币户", expense);
    EXPECT_EQ(edit.TxtMsum->text(), "12.50");
    EXPECT_EQ(edit.DTPicker->date(), QDate(2024, 1, 1));
    // Unlike adding, editing lets the account and the item be changed.
    EXPECT_TRUE(edit.CboActName->isEnabled());
    EXPECT_TRUE(edit.CboType->isEnabled());
    EXPECT_FALSE(edit.ChkOK->isVisible());
    EXPECT_FALSE(edit.SaveOK);
    edit.TxtMsum->setText("80");
    edit.CboActName->setCurrentIndex(edit.CboActName->findData(kFarm));
    before = balances();
    edit.CmdOk->click();
    EXPECT_TRUE(edit.SaveOK);
    // Moving the record to another account: the old account gets 12.5 back and the new one loses
    // the new 80.
    EXPECT_EQ(deltasSince(before), (Deltas{{kGold, 12.5}, {kFarm, -80}}));
    EXPECT_EQ(field(expense, "CorrActCode"), QString::number(kFarm));
}

TEST_F(FrmEODtlTest, ARefusedSaveWritesNothingAndKeepsTheWindowOpen)
{
    struct Case {
        const char* name;
        const char* item;
        const char* itemName;
        const char* amount;
        std::function<void(FrmEODtl&)> change;
        QString message;
    };
    // Cases that need nothing changed beyond the amount.
    const auto none = [](FrmEODtl&) {};
    const auto tick = [](FrmEODtl& w) { w.ChkOK->setChecked(true); };
    // "0", "0.00" and empty are refused as missing, while "1.2.3" is refused as malformed.
    const Case cases[] = {
        {"zero", "9001", "餐饮", "0", none, "请输入收支发生额!"},
        {"zero with decimals", "9001", "餐饮", "0.00", none, "请输入收支发生额!"},
        {"empty", "9001", "餐饮", "", none, "请输入收支发生额!"},
        {"not a number", "9001", "餐饮", "1.2.3", none, "请输入正确的收支发生额!"},
        {"no account", "9001", "餐饮", "5", [](FrmEODtl& w) { w.CboActName->setCurrentIndex(-1); },
         "请选择一个对应账户!"},
        {"no item", "9001", "餐饮", "5", [](FrmEODtl& w) { w.CboType->setCurrentIndex(-1); }, "请选择一个收支类型!"},
        {"no target", "9013", "转账转出", "5",
         [](FrmEODtl& w) {
             w.ChkOK->setChecked(true);
             w.CboActNm->setCurrentIndex(-1);
         },
         "请选择一个转入账户!"},
        // Cash offers itself as the target of a withdrawal.
        {"same account", "9015", "提取现金", "5", tick, "不能从同一个账户转到同一个账户！"},
    };
    // Taken once for all cases, so any write by an earlier refusal would also fail every later
    // case.
    const QString before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        FrmEODtl& w = openRecordWindow(0, c.item, c.itemName, "现金");
        w.TxtMsum->setText(QString::fromUtf8(c.amount));
        c.change(w);
        w.CmdOk->click();
        EXPECT_EQ(texts(), QStringList{c.message});
        EXPECT_EQ(boxes.boxes.front().style, mb::Exclamation);
        EXPECT_EQ(boxes.boxes.front().title, appTitle());
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.SaveOK);
        EXPECT_EQ(snapshot(), before);
        // The refusals about the amount also colour the amount box.
        if (c.message.contains(u"发生额")) {
            EXPECT_EQ(BoxColour(w.TxtMsum), kRefusedColour);
        }
        // Closed so that the next case opens a fresh window.
        w.CmdExit->click();
    }
}

TEST_F(FrmEODtlTest, TransferAddAsksOnlyBetweenTwoCurrencies)
{
    // A currency without a live price: a factor of 0 would take money off the
    // source and put nothing on the target.
    env->exec("insert into act (acode,aname,SYS,UserID) values ('2008','旧币','1','ADMIN')");
    // The price row is marked 'D', so this currency has no live price.
    env->exec("insert into BillRate (Acode,PName,PPrice,SYS,RecStatus) values ('2008','旧币',8,'1','D')");
    env->exec("insert into AccountInfo (ID,AName,AccountType,Bank,Bill,Msum,UserID) "
              "values (6,'旧币户','0101','1001','2008',1000,'ADMIN')");
    struct Case {
        const char* name;
        const char* source;
        qint32 sourceId;
        qint32 target;
        // No reply is scripted for the same-currency case, because no question is expected there.
        std::optional<int> answer;
        QStringList shown;
        Deltas deltas;
    };
    const QString noRate = QStringLiteral("两个账户的币种之间没有有效的汇率，不能转账！");
    // Gold to bank at the factor 8: 100 off gold, 800 onto the bank. Answering No, or a target
    // currency without a live price, writes nothing.
    const Case cases[] = {
        {"same currency", "工行", kBank, kFarm, std::nullopt, {kSaved}, {{kBank, -100}, {kFarm, 100}}},
        {"two currencies, yes", "金币户", kGold, kBank, mb::Yes, {kAsk, kSaved}, {{kGold, -100}, {kBank, 800}}},
        {"two currencies, no", "金币户", kGold, kBank, mb::No, {kAsk}, {}},
        {"into a currency without a price", "金币户", kGold, 6, mb::Yes, {kAsk, noRate}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        if (c.answer)
            boxes.answer(*c.answer);
        FrmEODtl& w = openRecordWindow(0, "9013", "转账转出", c.source);
        w.TxtMsum->setText("100");
        w.ChkOK->setChecked(true);
        selectTarget(w, c.target);
        const auto before = balances();
        // Read before the save. The tests expect the partner row to get this id and the expense
        // row the next one.
        const qint32 nextId = MainCls().GetDtlID();
        w.CmdOk->click();
        EXPECT_EQ(texts(), c.shown);
        EXPECT_EQ(deltasSince(before), c.deltas);
        const bool saved = !c.deltas.empty();
        EXPECT_EQ(w.SaveOK, saved);
        EXPECT_EQ(w.isVisible(), !saved);
        if (saved) {
            // The expense row (nextId + 1) points at its partner through BakID and at the target
            // through BakAct, and keeps the source as its account. The partner (nextId) carries
            // item 8011.
            EXPECT_EQ(field(nextId + 1, "BakID"), QString::number(nextId));
            EXPECT_EQ(field(nextId + 1, "BakAct"), QString::number(c.target));
            EXPECT_EQ(field(nextId + 1, "CorrActCode"), QString::number(c.sourceId));
            EXPECT_EQ(field(nextId, "ClassID"), "8011");
        } else {
            // A refused save leaves the next id where it was.
            EXPECT_EQ(MainCls().GetDtlID(), nextId);
            // Still open after a refusal, so it is closed before the next case.
            w.CmdExit->click();
        }
    }
}

TEST_F(FrmEODtlTest, EditingALinkedTransfer)
{
    // 100 from the gold account into the bank: the partner holds 800.
    boxes.answer(mb::Yes);
    FrmEODtl& add = openRecordWindow(0, "9013", "转账转出", "金币户");
    add.TxtMsum->setText("100");
    add.ChkOK->setChecked(true);
    selectTarget(add, kBank);
    add.CmdOk->click();
    ASSERT_TRUE(add.SaveOK);
    // The expense row; its partner holds the id just below it.
    const qint32 id = env->scalar("select max(ID) from Tbl_InExData").toInt();

    // Saved again unchanged: the question comes again and nothing moves.
    boxes.boxes.clear();
    // Reopened linked, the item is locked while the account can be changed.
    FrmEODtl& same = openRecordWindow(1, "9013", "转账转出", "金币户", id);
    EXPECT_TRUE(same.ChkOK->isVisible());
    EXPECT_TRUE(same.ChkOK->isChecked());
    EXPECT_TRUE(same.CboActNm->isEnabled());
    EXPECT_EQ(same.CboActNm->currentData().toInt(), kBank);
    EXPECT_FALSE(same.CboType->isEnabled());
    EXPECT_TRUE(same.CboActName->isEnabled());
    auto before = balances();
    same.CmdOk->click();
    // The currencies still differ, so the question comes again. The unchanged amounts move
    // nothing.
    EXPECT_EQ(texts(), (QStringList{kAsk, kSaved}));
    EXPECT_EQ(deltasSince(before), Deltas{});

    // Unticked: the partner goes, its 800 comes off the bank.
    boxes.boxes.clear();
    FrmEODtl& unlink = openRecordWindow(1, "9013", "转账转出", "金币户", id);
    unlink.ChkOK->setChecked(false);
    before = balances();
    // Unlinking marks the partner 'D', takes its 800 off the bank, and clears IsSum on the expense
    // row.
    unlink.CmdOk->click();
    EXPECT_EQ(texts(), QStringList{kSaved});
    EXPECT_EQ(deltasSince(before), (Deltas{{kBank, -800}}));
    EXPECT_EQ(field(id, "IsSum"), "");
    EXPECT_EQ(field(id - 1, "RecStatus"), "D");

    // Opened again it is an unlinked transfer item: ticked without a chosen
    // target it is refused, with a target it gets a new partner.
    boxes.boxes.clear();
    FrmEODtl& relink = openRecordWindow(1, "9013", "转账转出", "金币户", id);
    EXPECT_TRUE(relink.ChkOK->isVisible());
    EXPECT_FALSE(relink.ChkOK->isChecked());
    // No target is preselected for an unlinked row.
    EXPECT_EQ(relink.CboActNm->currentIndex(), -1);
    relink.ChkOK->setChecked(true);
    relink.CmdOk->click();
    EXPECT_EQ(texts(), QStringList{"请选择一个转入账户!"});
    selectTarget(relink, kFarm);
    // The currencies differ again (gold to farm), so the question is answered Yes before the
    // second try.
    boxes.answer(mb::Yes);
    before = balances();
    relink.CmdOk->click();
    EXPECT_TRUE(relink.SaveOK);
    // Only the new partner's 800 lands on the farm account. The gold amount is unchanged, so gold
    // does not move.
    EXPECT_EQ(deltasSince(before), (Deltas{{kFarm, 800}}));
    EXPECT_EQ(field(id, "BakAct"), QString::number(kFarm));
}

TEST_F(FrmEODtlTest, EachOpeningStartsAfresh)
{
    const qint32 a = seedRow("9001", 50, kCash);
    const qint32 gone = seedRow("9001", 70, kBank);
    env->exec(QStringLiteral("update Tbl_InExData set RecStatus='D' where ID=%1").arg(gone));

    FrmEODtl& first = openRecordWindow(1, "9001", "餐饮", "现金", a);
    EXPECT_EQ(first.TxtMsum->text(), "50.00");
    first.TxtMsum->setText("60");
    first.CmdOk->click();
    ASSERT_TRUE(first.SaveOK);

    // The row of the next edit was deleted meanwhile: empty boxes, and a save
    // writes nothing instead of moving balances with the last row's values.
    boxes.boxes.clear();
    const QString before = snapshot();
    FrmEODtl& second = openRecordWindow(1, "9001", "餐饮", "工行", gone);
    EXPECT_FALSE(second.SaveOK);
    // The amount shows "0.00", not the 60 from the earlier opening.
    EXPECT_EQ(second.TxtMsum->text(), "0.00");
    second.TxtMsum->setText("5");
    second.CmdOk->click();
    EXPECT_EQ(texts(), QStringList{"要修改的收支记录已不存在，不能保存！"});
    EXPECT_FALSE(second.SaveOK);
    EXPECT_EQ(snapshot(), before);

    // Closed by the title bar: not saved, whatever an earlier opening said.
    second.reject();
    EXPECT_FALSE(second.SaveOK);
}

TEST_F(FrmEODtlTest, ADatabaseErrorIsShownAndNothingStays)
{
    FrmEODtl& w = openRecordWindow(0, "9013", "转账转出", "工行");
    w.TxtMsum->setText("100");
    w.ChkOK->setChecked(true);
    selectTarget(w, kFarm);
    {
        // The trigger makes the write of account 2's balance fail. It exists only inside this
        // block.
        const InjectedFailure failure(*env, QStringLiteral("BEFORE UPDATE OF Msum ON AccountInfo WHEN NEW.ID = 2"),
                                      QStringLiteral("disk on fire"));
        const QString before = snapshot();
        w.CmdOk->click();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].text.contains("disk on fire"));
        // The style is masked with 0x70, so only that part is compared with mb::Exclamation.
        EXPECT_EQ(boxes.boxes[0].style & 0x70, mb::Exclamation);
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.SaveOK);
        // Nothing from the failed save stays in the database.
        EXPECT_EQ(snapshot(), before);
    }
    // With the trigger gone, the same open window saves with the values it still holds.
    w.CmdOk->click();
    EXPECT_TRUE(w.SaveOK);
}

TEST_F(FrmEODtlTest, QuotesInNamesAndRemarks)
{
    // The quote is doubled for SQL, so the stored name is O'Neil's.
    env->exec("update AccountInfo set AName='O''Neil''s' where ID=2");
    FrmEODtl& w = openRecordWindow(0, "9013", "转账转出", "O'Neil's");
    EXPECT_EQ(w.CboActName->currentText(), "O'Neil's");
    // The renamed source is not offered as its own target.
    EXPECT_EQ(itemTexts(w.CboActNm), sorted({"现金", "金币户", "农行"}));
    w.TxtMsum->setText("10");
    // The remark is read back exactly as typed, and the save succeeds with the account table still
    // in place.
    w.TxtRemark->setText("'); drop table AccountInfo; --");
    w.CmdOk->click();
    EXPECT_TRUE(w.SaveOK);
    EXPECT_EQ(field(env->scalar("select max(ID) from Tbl_InExData").toInt(), "Abstract"),
              "'); drop table AccountInfo; --");
}

TEST_F(FrmEODtlTest, AmountBoxTakesFullWidthStopAndComma)
{
    FrmEODtl& w = openRecordWindow(0, "9001", "餐饮", "现金");
    w.TxtMsum->clear();
    // Keys are sent as text events; the full-width stop "。" becomes "." in the box.
    for (const QString& key : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("。"), QStringLiteral("5")}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(w.TxtMsum, &press);
    }
    EXPECT_EQ(w.TxtMsum->text(), "12.5");

    // An input method commits whole strings; a letter in one is dropped with the message.
    w.TxtMsum->clear();
    QInputMethodEvent commit;
    // So is the full-width comma: "1，000" is a thousand, never 1.000.
    commit.setCommitString(QStringLiteral("3，7x"));
    QApplication::sendEvent(w.TxtMsum, &commit);
    // The comma and the letter are dropped, leaving "37", and a single message is shown.
    EXPECT_EQ(w.TxtMsum->text(), "37");
    EXPECT_EQ(texts(), QStringList{"请输入数字"});

    // Enter goes on to the remark instead of saving.
    w.activateWindow();
    w.TxtMsum->setFocus();
    // Return moves focus on to the remark; the window stays open and no new box appears.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(w.TxtMsum, &enter);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(texts().size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), w.TxtRemark);

    w.TxtMsum->setText("12.5");
    w.CmdOk->click();
    // The amount typed is stored as 12.5.
    EXPECT_DOUBLE_EQ(field(env->scalar("select max(ID) from Tbl_InExData").toInt(), "OcurrAmount").toDouble(), 12.5);
}

TEST_F(FrmEODtlTest, OpenedModallyLikeTheRecordList)
{
    // Fields are set directly on the shared default window, as the record list does before exec.
    FrmEODtl& w = FrmEODtl::Default();
    w.EditMode = 0;
    w.ClassCode = "9001";
    w.ClassName = "餐饮";
    w.AccountName = "农行";
    w.InOutKind = "OUT";
    bool acted = false;
    QElapsedTimer deadline;
    deadline.start();
    QTimer poll;
    // Polls every 10 ms until this window is the active modal one, then saves once. After 10
    // seconds it fails and closes whatever modal is open, so exec cannot hang.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (deadline.elapsed() > 10000) {
            ADD_FAILURE() << "the window never came up";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        // `acted` keeps the save from being clicked more than once.
        if (QApplication::activeModalWidget() != &w || acted)
            return;
        acted = true;
        w.TxtMsum->setText("30");
        w.CmdOk->click();
    });
    poll.start(10);
    const auto before = balances();
    // A successful save closes the dialog as accepted.
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_TRUE(w.SaveOK);
    EXPECT_EQ(deltasSince(before), (Deltas{{kFarm, -30}}));
}

} // namespace
} // namespace pellory::test
