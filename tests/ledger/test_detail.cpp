// The record list of one item, account and month: what it lists, the edit
// through the record window, and the delete with its balance corrections.
#include "ledger/FrmDetail.h"
#include "support/InjectedFailure.h"
#include "support/KeyTyping.h"
#include "test_detail_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pellory::test {
namespace {

// The question every delete asks before it writes anything; the delete cases expect it as the
// first box, shown with Yes/No buttons and a question icon.
const QString kAskDelete = QStringLiteral("确定要删除吗?");

// Adds two helpers to the ledger window fixture: an exact check of which balances moved and by how
// much, and the texts of the boxes shown.
class DetailTest : public LedgerWindowTest {
protected:
    // Balance changes since `before`, exactly (no rounding to cents).
    void expectDeltas(const std::map<int, double>& before, const Deltas& expected)
    {
        // Only accounts that moved by more than 1e-9 are kept, so an unmoved account never counts.
        // `before` must hold every account that balances() now returns, because at() throws on an
        // id it lacks.
        Deltas actual;
        for (const auto& [id, sum] : balances())
            if (std::abs(sum - before.at(id)) > 1e-9)
                actual[id] = sum - before.at(id);
        // The counts are compared first because actual[id] in the loop below would insert a zero
        // for an expected account that never moved. Without this check, an account that moved but
        // was not expected would go unnoticed.
        ASSERT_EQ(actual.size(), expected.size()) << "accounts that moved differ";
        for (const auto& [id, change] : expected)
            EXPECT_NEAR(actual[id], change, 1e-9) << "account " << id;
    }

    // The texts of the boxes shown since `boxes` was last cleared, in the order they came up.
    QStringList boxTexts() const
    {
        QStringList t;
        for (const ShownBox& b : boxes.boxes)
            t << b.text;
        return t;
    }
};

// `early` is added after `late` but must be listed first, so the list is ordered by date and not
// by id. Every other row differs from these two in exactly one respect: month, item, account,
// status or user.
TEST_F(DetailTest, ListsTheLiveRecordsOfOneItemAccountAndMonthByDate)
{
    const qint32 late = add(9001, 30, kFarm, QDate(2024, 1, 20), QStringLiteral("晚饭"));
    const qint32 early = add(9001, 12.5, kFarm, QDate(2024, 1, 3), QStringLiteral("早饭"));
    add(9001, 1, kFarm, QDate(2024, 2, 1));     // next month
    add(9001, 2, kFarm, QDate(2023, 12, 31));   // last month
    add(9002, 3, kFarm);                        // another item
    add(9001, 4, kBank);                        // another account
    // These two rows are saved as live rows and then marked 'D' and 'E' straight in the table,
    // with no balance correction, only to show that the list leaves out both statuses.
    const qint32 deleted = add(9001, 5, kFarm);
    const qint32 hidden = add(9001, 6, kFarm);
    env->exec(QStringLiteral("update Tbl_InExData set RecStatus='D' where ID=%1").arg(deleted));
    env->exec(QStringLiteral("update Tbl_InExData set RecStatus='E' where ID=%1").arg(hidden));
    // Same item, account and month as the listed rows, but under another UserID. Its absence from
    // the expected ids shows that the list filters by the logged-in user.
    env->exec("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,RecStatus,UserID) "
              "values (900,'9001',7,4,'2024-01-09','','BOB')");   // someone else's row

    const auto w = detail("OUT", 9001, kFarm);
    EXPECT_EQ(listedIds(*w), (QList<qint32>{early, late}));
    const FlexGrid& g = *w->GrdData;
    EXPECT_EQ(g.TextMatrix(1, FrmDetail::ColID), QStringLiteral("%1.00").arg(early));
    EXPECT_EQ(g.ColWidth(FrmDetail::ColID), 0);
    const QStringList heads{g.TextMatrix(0, 2), g.TextMatrix(0, 3), g.TextMatrix(0, 4), g.TextMatrix(0, 5)};
    EXPECT_EQ(heads, (QStringList{"日期", "发生额", "对应账户", "说明"}));
    const QStringList first{g.TextMatrix(1, 2), g.TextMatrix(1, 3), g.TextMatrix(1, 4), g.TextMatrix(1, 5)};
    // 12.5 is shown as "12.50", and the account column shows the account's name rather than its
    // id.
    EXPECT_EQ(first, (QStringList{"2024-01-03", "12.50", "农行", "早饭"}));
    EXPECT_EQ(w->LblTitle->text(), "餐饮");
    EXPECT_EQ(w->windowTitle(), "收支明细");

    // The account deleted: nothing of it is listed.
    env->exec("update AccountInfo set RecStatus='D' where ID=4");
    // After a reload, only the header row remains.
    w->LoadList();
    EXPECT_EQ(w->GrdData->Rows(), 1);
}

TEST_F(DetailTest, EmptyMonthOffersNothingToEditOrDelete)
{
    // The only record falls in February, outside kMonth, so the list opens with its header row
    // alone.
    add(9001, 30, kFarm, QDate(2024, 2, 1));
    ModalSteps noWindow(2000);   // the record window must not come up
    const auto w = detail("OUT", 9001, kFarm);
    ASSERT_EQ(w->GrdData->Rows(), 1);
    // Edit with no row selected shows no box at all, whereas delete warns.
    w->CmdEdit_Click();
    EXPECT_TRUE(boxes.boxes.empty());
    const QString before = snapshot();
    w->CmdDelete_Click();
    EXPECT_EQ(boxTexts(), QStringList{"请选择一个明细!"});
    EXPECT_EQ(boxes.boxes.front().style, mb::Exclamation);
    // An unchanged snapshot shows that the refused delete wrote nothing.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DetailTest, DeleteMovesBalancesByWhatTheRowsHold)
{
    // One delete through the list: its kind, item, account and row.
    struct Step {
        const char* kind;
        int item;
        qint32 account;
        qint32 id;
        // The expected change of each account that moves, compared exactly (within 1e-9) by
        // expectDeltas.
        Deltas deltas;
        QList<qint32> deletedRows;   // rows marked 'D' by this step
    };
    struct Case {
        const char* name;
        // make runs inside the loop, so each case seeds its rows just before its own steps. All
        // cases share one database, so only the deltas and the change in the live count are
        // compared, never absolute balances.
        std::function<std::vector<Step>()> make;
    };
    const Case cases[] = {
        {"plain expense kept to the cent",
         [&] {
             const qint32 id = add(9001, 12.345, kFarm);
             // add stores the amount in cents, so the delete gives back 12.35, not 12.345.
             return std::vector<Step>{{"OUT", 9001, kFarm, id, {{kFarm, 12.35}}, {id}}};
         }},
        // Rows written by other programs: one below zero goes back the other
        // way (its minus must not meet the statement's into "--"), one with
        // a third decimal at its cent.
        {"expense stored below zero",
         [&] {
             // Deleting an expense adds its amount back to the account; with -5 stored, the
             // balance goes down by 5.
             const qint32 id = seedRow("9001", -5, kFarm);
             return std::vector<Step>{{"OUT", 9001, kFarm, id, {{kFarm, -5}}, {id}}};
         }},
        {"income stored below zero",
         [&] {
             const qint32 id = seedRow("8001", -7.25, kFarm);
             // Deleting income takes its amount off the account; -(-7.25) gives +7.25.
             return std::vector<Step>{{"ENTRY", 8001, kFarm, id, {{kFarm, 7.25}}, {id}}};
         }},
        {"income stored with a third decimal",
         [&] {
             // The correction is the stored 0.125 taken at its cent: 0.13 comes off.
             const qint32 id = seedRow("8001", 0.125, kFarm);
             return std::vector<Step>{{"ENTRY", 8001, kFarm, id, {{kFarm, -0.13}}, {id}}};
         }},
        {"plain income",
         [&] {
             const qint32 id = add(8001, 30, kFarm);
             return std::vector<Step>{{"ENTRY", 8001, kFarm, id, {{kFarm, -30}}, {id}}};
         }},
        {"linked transfer at the factor 8",
         [&] {
             const SaveResult r = transfer(9013, 100, kGold, kBank, 8);
             // The delete restores the 100 to the gold account, takes the partner's 800 off the
             // bank, and marks both rows 'D'.
             return std::vector<Step>{{"OUT", 9013, kGold, r.id, {{kGold, 100}, {kBank, -800}}, {r.id, r.partnerId}}};
         }},
        {"linked transfer after the rate changed: the partner's 800 comes off",
         [&] {
             const SaveResult r = transfer(9014, 100, kGold, kBank, 8);
             // The price goes to 9 after the save, yet the bank still loses 800 rather than 900.
             // So the delete uses the partner row's stored amount, not the current price.
             env->exec("update BillRate set PPrice=9 where Acode='2007'");
             return std::vector<Step>{{"OUT", 9014, kGold, r.id, {{kGold, 100}, {kBank, -800}}, {r.id, r.partnerId}}};
         }},
        {"transfer-item row without a partner",
         [&] {
             // Saved by add as a plain expense, this row has no partner, so only its own 50 comes
             // back.
             const qint32 id = add(9013, 50, kGold);
             return std::vector<Step>{{"OUT", 9013, kGold, id, {{kGold, 50}}, {id}}};
         }},
        {"income half deleted first, then the expense half",
         [&] {
             // The income half on cash is deleted first and takes only its 800 off cash. The
             // expense half, deleted afterwards, then moves only the gold account, because its
             // partner is already gone.
             const SaveResult r = transfer(9015, 100, kGold, kCash, 8);
             return std::vector<Step>{{"ENTRY", 8009, kCash, r.partnerId, {{kCash, -800}}, {r.partnerId}},
                                      {"OUT", 9015, kGold, r.id, {{kGold, 100}}, {r.id}}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Step& s : c.make()) {
            SCOPED_TRACE(s.kind);
            // Each step opens a fresh list for its own kind, item and account, so a second step
            // sees the rows as the first step left them.
            const auto w = detail(s.kind, s.item, s.account);
            selectId(*w, s.id);
            const auto before = balances();
            const QString liveBefore = env->scalar("select count(*) from Tbl_InExData where RecStatus<>'D'");
            // Cleared so that the box texts belong to this delete only.
            boxes.boxes.clear();
            w->CmdDelete->click();
            EXPECT_EQ(boxTexts(), QStringList{kAskDelete});
            // The expected style is the YesNo and Question flags added together.
            EXPECT_EQ(boxes.boxes.front().style, mb::YesNo + mb::Question);
            expectDeltas(before, s.deltas);
            for (const qint32 id : s.deletedRows)
                EXPECT_EQ(field(id, "RecStatus"), "D") << id;
            EXPECT_EQ(env->scalar("select count(*) from Tbl_InExData where RecStatus<>'D'").toInt(),
                      liveBefore.toInt() - s.deletedRows.size());
            // The list reloads after the delete, so the deleted id is no longer listed.
            EXPECT_FALSE(listedIds(*w).contains(s.id));
        }
    }
}

TEST_F(DetailTest, DeleteAnsweredNoChangesNothing)
{
    const qint32 id = add(9001, 30, kFarm);
    const auto w = detail("OUT", 9001, kFarm);
    const QString before = snapshot();
    // Scripts the reply No to the delete question. The unchanged snapshot and the row still listed
    // show that nothing was written.
    boxes.answer(mb::No);
    w->CmdDelete->click();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(listedIds(*w), QList<qint32>{id});
}

TEST_F(DetailTest, DeleteTheDatabaseRefusesShowsItsTextAndLeavesNothingHalfDone)
{
    const SaveResult r = transfer(9013, 100, kGold, kBank, 8);
    // The last statement of the delete fails, after the partner and both
    // balances have been written.
    const InjectedFailure failure(*env, QStringLiteral("before update of RecStatus on Tbl_InExData when new.ID=%1").arg(r.id),
                                  QStringLiteral("记录已锁定"));
    const auto w = detail("OUT", 9013, kGold);
    selectId(*w, r.id);
    const QString before = snapshot();
    w->CmdDelete->click();
    // The failure comes after the partner row and both balances were written, so an unchanged
    // snapshot means those earlier writes were undone along with it.
    EXPECT_EQ(snapshot(), before);
    // Two boxes: the delete question, then the database's own error text.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_TRUE(boxes.boxes[1].text.contains("记录已锁定")) << boxes.boxes[1].text.toStdString();
    // The style is masked with 0x70 before the comparison, so only that part of it is checked
    // against mb::Critical.
    EXPECT_EQ(boxes.boxes[1].style & 0x70, mb::Critical);
    EXPECT_EQ(listedIds(*w), QList<qint32>{r.id});
}

TEST_F(DetailTest, DeleteOfARowGoneMeanwhileMovesNothingAgain)
{
    const qint32 id = add(9001, 30, kFarm);
    const auto w = detail("OUT", 9001, kFarm);
    // Deleted through the writer while the list still shows the row, so the balance has already
    // been corrected once.
    DeleteInExRecord(id, RecordKind::Out);   // another window was quicker
    const QString before = snapshot();
    w->CmdDelete->click();
    // The second delete must not correct the balance again.
    EXPECT_EQ(snapshot(), before);
    // The question is still asked before the row is found missing.
    EXPECT_EQ(boxTexts(), (QStringList{kAskDelete, "这条明细已经不存在了！"}));
    EXPECT_TRUE(listedIds(*w).isEmpty());
}

TEST_F(DetailTest, EnterOnARowEditsItInTheRecordWindowAndTheListFollows)
{
    // An earlier record, so the row being edited is not the first one listed.
    add(9001, 5, kFarm, QDate(2024, 1, 2));
    const qint32 id = add(9001, 30, kFarm, QDate(2024, 1, 9));
    const auto w = detail("OUT", 9001, kFarm);
    selectId(*w, id);
    const auto before = balances();
    ModalSteps script;
    // Runs when the record window comes up modally, checks what the list handed it, then changes
    // the amount and saves.
    script.then("FrmEODtl", [&](QWidget* modal) {
        auto& r = static_cast<FrmEODtl&>(*modal);
        EXPECT_EQ(r.EditMode, 1);
        // The list shows the id as "12.00" in the grid, but the record window gets the plain
        // integer text.
        EXPECT_EQ(r.DtlID, QString::number(id));   // not "12.00"
        EXPECT_EQ(r.InOutKind, "OUT");
        EXPECT_EQ(r.TxtMsum->text(), "30.00");
        r.TxtMsum->setText("45");
        r.CmdOk->click();
    });
    // Return on the grid opens the selected row in the record window.
    pressKey(w->GrdData, Qt::Key_Return);
    // Confirms that the scripted step really ran, rather than the window never opening.
    EXPECT_TRUE(script.done());
    EXPECT_EQ(boxTexts(), QStringList{"保存成功！"});
    // 30 raised to 45 takes another 15 off the account.
    EXPECT_EQ(deltasSince(before), (Deltas{{kFarm, -15}}));
    // The list has reloaded: 5 + 45 = 50.
    EXPECT_NEAR(listedSum(*w), 50, 1e-9);
}

} // namespace
} // namespace pellory::test
