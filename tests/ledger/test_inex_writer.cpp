// The statements behind the record window, without the window: plain adds
// and edits, the transfer add, every edit path of a transfer item, and what
// a failing statement leaves behind.
#include "core/ClsMain.h"
#include "ledger/InExWriter.h"
#include "platform/DbError.h"
#include "support/InjectedFailure.h"
#include "test_inex_fixture.h"

#include <functional>
#include <limits>

namespace pellory::test {
namespace {

class InExWriterTest : public InExTest {
protected:
    // Every row here carries a remark, so a path that drops it shows.
    static InExValues values(RecordKind kind, int item, double amount, qint32 account)
    {
        InExValues v = recordValues(kind, item, amount, account);
        v.remark = QStringLiteral("说明");
        return v;
    }

    // Same as the fixture's transfer builder plus the remark. The default item 9013 is the
    // transfer item most cases use; passing 9001 gives a transfer of an item the writer refuses as
    // one.
    static InExValues transfer(double amount, qint32 source, qint32 target, double rate, int item = 9013)
    {
        InExValues v = transferValues(amount, source, target, rate, item);
        v.remark = QStringLiteral("说明");
        return v;
    }
};

// Each case either adds a row or edits a row seeded straight into the table, then compares the net
// move per account. Editing 50 on account 3 into 80 on account 4 gives the old account its 50 back
// and takes 80 from the new one, so {3:+50, 4:-80}, with no price conversion even though account 3
// is priced 8.
TEST_F(InExWriterTest, PlainPathsMoveTheBalancesOfOldAndNewAccount)
{
    struct Case {
        const char* name;
        const char* seedItem;      // nullptr: an add
        double seedAmount;
        qint32 seedAccount;
        RecordKind kind;
        int item;
        double amount;
        qint32 account;
        Deltas deltas;
    };
    // When only the amount changes, the old amount is undone and the new one taken on the same
    // account. An expense raised from 50 to 80 nets -30, an income raised from 100 to 120.5 nets
    // +20.5, and an unchanged save nets nothing.
    const Case cases[] = {
        {"income add", nullptr, 0, 0, RecordKind::Entry, 8001, 100, 2, {{2, 100}}},
        {"expense add", nullptr, 0, 0, RecordKind::Out, 9001, 50.25, 1, {{1, -50.25}}},
        {"expense edit amount and account", "9001", 50, 3, RecordKind::Out, 9001, 80, 4, {{3, 50}, {4, -80}}},
        {"expense edit amount", "9001", 50, 1, RecordKind::Out, 9002, 80, 1, {{1, -30}}},
        {"expense edit account", "9001", 50, 1, RecordKind::Out, 9001, 50, 2, {{1, 50}, {2, -50}}},
        {"income edit amount", "8001", 100, 2, RecordKind::Entry, 8002, 120.5, 2, {{2, 20.5}}},
        {"income edit account", "8001", 100, 2, RecordKind::Entry, 8001, 100, 4, {{2, -100}, {4, 100}}},
        {"unchanged save", "9001", 12.34, 1, RecordKind::Out, 9001, 12.34, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zero marks an add and chooses both the call and the expected path below. All cases share
        // one database, so rows from earlier cases stay.
        const qint32 seeded = c.seedItem ? seedRow(c.seedItem, c.seedAmount, c.seedAccount) : 0;
        // Taken after seeding, since seedRow moves no balance, so the deltas are the save's alone.
        const auto before = balances();
        const InExValues v = values(c.kind, c.item, c.amount, c.account);
        const SaveResult r = seeded ? EditInExRecord(seeded, v) : AddInExRecord(v);
        EXPECT_EQ(r.path, seeded ? SavePath::PlainEdit : SavePath::PlainAdd);
        if (seeded) {
            EXPECT_EQ(r.id, seeded);
        }
        EXPECT_EQ(deltasSince(before), c.deltas);
        // Columns are read back as text. An empty IsSum with BakID and BakAct of 0 marks a row
        // with no transfer partner.
        EXPECT_EQ(field(r.id, "ClassID"), QString::number(c.item));
        EXPECT_DOUBLE_EQ(field(r.id, "OcurrAmount").toDouble(), c.amount);
        EXPECT_EQ(field(r.id, "CorrActCode"), QString::number(c.account));
        EXPECT_EQ(field(r.id, "OcurrDate"), "2024-05-06");
        EXPECT_EQ(field(r.id, "RecStatus"), "");
        EXPECT_EQ(field(r.id, "IsSum"), "");
        EXPECT_EQ(field(r.id, "BakID"), "0");
        EXPECT_EQ(field(r.id, "BakAct"), "0");
        // The owner comes from the login in SetUp, not from the values.
        EXPECT_EQ(field(r.id, "UserID"), kInExUser);
    }
}

TEST_F(InExWriterTest, NewRowsTakeTheNextIdOfTheWholeTable)
{
    // Deleted rows and other users' rows count.
    env->exec("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,UserID,RecStatus) values (41,'9001',1,5,'BOB','D')");
    // Row 41 is another user's deleted row, yet the next id is 42.
    EXPECT_EQ(AddInExRecord(values(RecordKind::Out, 9001, 1, 1)).id, 42);
    // A transfer takes two ids: the income partner gets 43 and the expense row 44.
    const SaveResult pair = AddInExRecord(transfer(1, 1, 2, 1));
    EXPECT_EQ(pair.partnerId, 43);
    EXPECT_EQ(pair.id, 44);
}

// The source loses the amount as typed and the target gains amount times rate. 100 from account 3
// at 8 arrives as 800 on account 2, and 100 from account 2 at 0.125 arrives as 12.5 on account 3.
TEST_F(InExWriterTest, TransferAddWritesThePairAndMovesBothAccounts)
{
    struct Case {
        const char* name;
        int item;
        // The income item the partner is written with: 9013 gives 8011, 9014 gives 8012 and 9015
        // gives 8009.
        int incomeItem;
        double amount;
        qint32 source;
        qint32 target;
        double rate;
        double converted;
    };
    const Case cases[] = {
        {"same currency", 9013, 8011, 100, 1, 2, 1, 100},
        {"price 8 into price 1", 9014, 8012, 100, 3, 2, 8, 800},
        {"price 1 into price 8", 9015, 8009, 100, 2, 3, 0.125, 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = balances();
        const SaveResult r = AddInExRecord(transfer(c.amount, c.source, c.target, c.rate, c.item));
        EXPECT_EQ(r.path, SavePath::TransferAdd);
        EXPECT_LT(r.partnerId, r.id);
        EXPECT_EQ(deltasSince(before), (Deltas{{c.source, -c.amount}, {c.target, c.converted}}));
        EXPECT_EQ(field(r.id, "ClassID"), QString::number(c.item));
        // Both rows are marked N, but only the expense row holds the link. Its BakID names the
        // partner and its BakAct the target, while the partner's own link fields stay 0.
        EXPECT_EQ(field(r.id, "IsSum"), "N");
        EXPECT_EQ(field(r.id, "BakID"), QString::number(r.partnerId));
        EXPECT_EQ(field(r.id, "BakAct"), QString::number(c.target));
        EXPECT_EQ(field(r.partnerId, "ClassID"), QString::number(c.incomeItem));
        EXPECT_DOUBLE_EQ(field(r.partnerId, "OcurrAmount").toDouble(), c.converted);
        EXPECT_EQ(field(r.partnerId, "CorrActCode"), QString::number(c.target));
        EXPECT_EQ(field(r.partnerId, "IsSum"), "N");
        EXPECT_EQ(field(r.partnerId, "BakID"), "0");
        EXPECT_EQ(field(r.partnerId, "BakAct"), "0");
        EXPECT_EQ(field(r.partnerId, "Abstract"), field(r.id, "Abstract"));
        EXPECT_EQ(field(r.partnerId, "OcurrDate"), field(r.id, "OcurrDate"));
    }
}

TEST_F(InExWriterTest, EveryEditPathOfATransferItem)
{
    // Each case starts from a transfer of 100 from account 3 (price 8) into
    // account 2 (price 1), whose partner holds 800, or from an unlinked 9013
    // row of 100 on account 3.
    enum class Start { Linked, LinkedPartnerDeleted, LinkedPartnerEdited, Unlinked };
    // ticked says whether the edit is saved as a transfer. Unticked cases save plain values, so
    // their target 0 and rate 1 are never read.
    struct Case {
        const char* name;
        Start start;
        bool ticked;
        double amount;
        qint32 source;
        qint32 target;
        double rate;
        SavePath path;
        const char* isSum;
        bool linkedAfter;       // BakID names a live partner, BakAct the target
        double partnerAmount;   // of the live partner afterwards
        Deltas deltas;
    };
    // Raising the linked 100 to 150 at rate 8 gives account 3 back 100 and takes 150 (-50), and
    // lifts the partner from 800 to 1200 (+400 on account 2). Moving the source to account 4 at
    // rate 1 refunds 3, charges 4, and shrinks the partner from 800 to 100 (-700 on account 2).
    const Case cases[] = {
        {"unlink", Start::Linked, false, 100, 3, 0, 1, SavePath::Unlink, "", false, 0, {{2, -800}}},
        {"unlink with a new amount", Start::Linked, false, 70, 3, 0, 1, SavePath::Unlink, "", false, 0,
         {{2, -800}, {3, 30}}},
        {"same target, same source", Start::Linked, true, 150, 3, 2, 8, SavePath::SameTargetSameSource, "N", true, 1200,
         {{2, 400}, {3, -50}}},
        {"same target, same source, rate changed since", Start::Linked, true, 100, 3, 2, 9,
         SavePath::SameTargetSameSource, "N", true, 900, {{2, 100}}},
        {"same target, new source", Start::Linked, true, 100, 4, 2, 1, SavePath::SameTargetNewSource, "N", true, 100,
         {{2, -700}, {3, 100}, {4, -100}}},
        {"new target, same source", Start::Linked, true, 100, 3, 1, 8, SavePath::NewTargetSameSource, "N", true, 800,
         {{1, 800}, {2, -800}}},
        {"new target, new source", Start::Linked, true, 60, 4, 1, 1, SavePath::NewTargetNewSource, "N", true, 60,
         {{1, 60}, {2, -800}, {3, 100}, {4, -60}}},
        {"newly linked", Start::Unlinked, true, 100, 3, 2, 8, SavePath::NewlyLinked, "N", true, 800, {{2, 800}}},
        {"never linked", Start::Unlinked, false, 70, 3, 0, 1, SavePath::NeverLinked, "", false, 0, {{3, 30}}},
        // The partner was edited down to 500 on its own: 500 is what comes off.
        {"partner edited on its own", Start::LinkedPartnerEdited, true, 100, 3, 2, 8,
         SavePath::SameTargetSameSource, "N", true, 800, {{2, 300}}},
        // A partner deleted on its own already took its 800 off the target.
        {"unlink, partner deleted on its own", Start::LinkedPartnerDeleted, false, 100, 3, 0, 1, SavePath::Unlink, "",
         false, 0, {}},
        {"ticked, partner deleted on its own", Start::LinkedPartnerDeleted, true, 100, 3, 2, 8, SavePath::NewlyLinked,
         "N", true, 800, {{2, 800}}},
    };
    // In the new target, new source case the old partner's 800 comes off account 2, 60 lands on
    // account 1, account 3 gets its 100 back and account 4 pays 60. A newly linked row keeps its
    // 100 on account 3 and only adds a partner of 800.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qint32 id = 0;
        qint32 oldPartner = 0;
        if (c.start == Start::Unlinked) {
            id = AddInExRecord(values(RecordKind::Out, 9013, 100, 3)).id;
        } else {
            const SaveResult added = AddInExRecord(transfer(100, 3, 2, 8));
            id = added.id;
            oldPartner = added.partnerId;
            // Both statements run in one exec. Each balance move matches what the partner row gave
            // up, so account 2 stays in step with its rows before the edit.
            if (c.start == Start::LinkedPartnerDeleted)   // as the record list deletes an income row
                env->exec(QStringLiteral("update Tbl_InExData set RecStatus='D' where ID=%1;"
                                         "update AccountInfo set Msum=Msum-800 where ID=2").arg(oldPartner));
            if (c.start == Start::LinkedPartnerEdited)    // as the record window edits an income row
                env->exec(QStringLiteral("update Tbl_InExData set OcurrAmount=500 where ID=%1;"
                                         "update AccountInfo set Msum=Msum-300 where ID=2").arg(oldPartner));
        }
        const auto before = balances();

        InExValues v = c.ticked ? transfer(c.amount, c.source, c.target, c.rate)
                                : values(RecordKind::Out, 9013, c.amount, c.source);
        // The date and remark differ from the added pair, so the checks below show whether each
        // path carries them to the partner.
        v.date = QDate(2024, 7, 8);
        v.remark = QStringLiteral("改过");
        const SaveResult r = EditInExRecord(id, v);

        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(deltasSince(before), c.deltas);
        // Both builders here use item 9013, so the class never changes; 8011 below is its income
        // item.
        EXPECT_EQ(field(id, "ClassID"), "9013");
        EXPECT_DOUBLE_EQ(field(id, "OcurrAmount").toDouble(), c.amount);
        EXPECT_EQ(field(id, "CorrActCode"), QString::number(c.source));
        EXPECT_EQ(field(id, "OcurrDate"), "2024-07-08");
        EXPECT_EQ(field(id, "Abstract"), "改过");
        EXPECT_EQ(field(id, "IsSum"), c.isSum);
        if (c.linkedAfter) {
            const qint32 partner = field(id, "BakID").toInt();
            EXPECT_EQ(partner, r.partnerId);
            EXPECT_EQ(field(id, "BakAct"), QString::number(c.target));
            EXPECT_EQ(field(partner, "ClassID"), "8011");
            EXPECT_EQ(field(partner, "RecStatus"), "");
            EXPECT_EQ(field(partner, "IsSum"), "N");
            EXPECT_DOUBLE_EQ(field(partner, "OcurrAmount").toDouble(), c.partnerAmount);
            EXPECT_EQ(field(partner, "CorrActCode"), QString::number(c.target));
            EXPECT_EQ(field(partner, "OcurrDate"), "2024-07-08");
            EXPECT_EQ(field(partner, "Abstract"), "改过");
        } else {
            EXPECT_EQ(field(id, "BakID"), "0");
            EXPECT_EQ(field(id, "BakAct"), "0");
        }
        // Any old partner that is not the live partner afterwards must end up deleted. A partner
        // deleted before the edit already carries D, and a path that keeps the same partner skips
        // the check.
        if (oldPartner && !(c.linkedAfter && r.partnerId == oldPartner)) {
            EXPECT_EQ(field(oldPartner, "RecStatus"), "D");
        }
    }
}

TEST_F(InExWriterTest, EditOfARowThatIsNotTheUsersLiveRowWritesNothing)
{
    // Four ids no edit may touch: a deleted row, another user's live row, a row hidden with status
    // E, and an id that no row has.
    const qint32 deleted = seedRow("9001", 50, 1);
    env->exec(QStringLiteral("update Tbl_InExData set RecStatus='D' where ID=%1").arg(deleted));
    const qint32 foreign = MainCls().GetDtlID();
    env->exec(QStringLiteral("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,UserID,RecStatus) "
                             "values (%1,'9001',50,5,'BOB','')").arg(foreign));
    // Hidden with its deleted account: its balance moves belong to the
    // account's restore, not to a save.
    const qint32 hidden = seedRow("9001", 50, 1);
    env->exec(QStringLiteral("update Tbl_InExData set RecStatus='E' where ID=%1").arg(hidden));
    const QString before = snapshot();
    // For each id, both edit and delete throw RecordMissing, the ledger text stays the same, and
    // no transaction is left open after the throw.
    for (const qint32 id : {deleted, foreign, hidden, qint32(999)}) {
        SCOPED_TRACE(id);
        EXPECT_THROW(EditInExRecord(id, values(RecordKind::Out, 9001, 80, 1)), RecordMissing);
        EXPECT_THROW(DeleteInExRecord(id, RecordKind::Out), RecordMissing);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(db().TransactionDepth(), 0);
    }
}

TEST_F(InExWriterTest, AFailingStatementLeavesTheDatabaseAsBefore)
{
    const qint32 plain = seedRow("9001", 50, 1);
    const qint32 linked = AddInExRecord(transfer(100, 3, 2, 8)).id;
    struct Case {
        const char* name;
        const char* trigger;   // fails one statement in the middle of the save
        std::function<void()> save;
    };
    // The cases share the plain and linked rows, so each failure must leave them as they were for
    // the next case. The conditions narrow each trigger to one statement. NEW.BakAct <> 0 lets the
    // partner's insert through, since its BakAct is 0, and stops the expense row. NEW.ID picks a
    // single account's balance update.
    const Case cases[] = {
        {"plain add: the balance move", "BEFORE UPDATE ON AccountInfo",
         [&] { AddInExRecord(values(RecordKind::Out, 9001, 10, 1)); }},
        {"plain edit: the new account's move", "BEFORE UPDATE OF Msum ON AccountInfo WHEN NEW.ID = 2",
         [&] { EditInExRecord(plain, values(RecordKind::Out, 9001, 10, 2)); }},
        {"transfer add: the expense row", "BEFORE INSERT ON Tbl_InExData WHEN NEW.BakAct <> 0",
         [&] { AddInExRecord(transfer(10, 1, 2, 1)); }},
        {"unlink: the source move", "BEFORE UPDATE OF Msum ON AccountInfo WHEN NEW.ID = 3",
         [&] { EditInExRecord(linked, values(RecordKind::Out, 9013, 100, 3)); }},
        {"new target: the target move", "BEFORE UPDATE OF Msum ON AccountInfo WHEN NEW.ID = 4",
         [&] { EditInExRecord(linked, transfer(100, 3, 4, 8)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFailureLeavesNoTrace(*env, QLatin1String(c.trigger), [this] { return snapshot(); }, c.save);
    }
}

TEST_F(InExWriterTest, RemarkWithQuotesIsStoredAsTyped)
{
    InExValues v = values(RecordKind::Out, 9001, 5, 1);
    // The spaces around the remark are trimmed when it is stored, while the quotes inside are
    // kept.
    v.remark = QStringLiteral("  O'Brien's 'lunch'  ");
    const qint32 id = AddInExRecord(v).id;
    EXPECT_EQ(field(id, "Abstract"), "O'Brien's 'lunch'");
    // Text that would end a quoted literal and run a second statement if pasted into SQL must come
    // back unchanged, and all five fixture accounts must remain.
    v.remark = QStringLiteral("x'); delete from AccountInfo; --");
    EditInExRecord(id, v);
    EXPECT_EQ(field(id, "Abstract"), "x'); delete from AccountInfo; --");
    EXPECT_EQ(env->scalar("select count(*) from AccountInfo"), "5");
}

TEST_F(InExWriterTest, ImpossibleSavesAreRefusedBeforeAnyStatement)
{
    const QString before = snapshot();
    // A transfer is refused for rate 0, a target equal to the source, no target, or an item that
    // is not a transfer item.
    InExValues zeroRate = transfer(100, 3, 2, 0);
    InExValues sameAccount = transfer(100, 3, 3, 1);
    InExValues noTarget = transfer(100, 3, 0, 1);
    InExValues notATransferItem = transfer(100, 3, 2, 1, 9001);
    // Converted at 8, the most any ledger holds arrives as more than that.
    InExValues convertedBeyond = transfer(kMaxAmount, 3, 2, 8);
    // Plain amounts of 0 and of 0.004, which is less than one cent, are refused as well, and none
    // of the seven saves writes anything.
    for (const InExValues& v : {zeroRate, sameAccount, noTarget, notATransferItem, convertedBeyond,
                                values(RecordKind::Out, 9001, 0, 1), values(RecordKind::Out, 9001, 0.004, 1)})
        EXPECT_THROW(AddInExRecord(v), std::invalid_argument);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(InExWriterTest, AmountsBeyondAnyLedgerAreRefused)
{
    const QString before = snapshot();
    // An amount just above the limit, a huge finite value and infinity all throw, while the limit
    // itself saves below, so the bound is inclusive.
    for (double amount : {kMaxAmount * 1.0000001, 1e308, std::numeric_limits<double>::infinity()})
        EXPECT_THROW(AddInExRecord(values(RecordKind::Out, 9001, amount, kCash)), std::invalid_argument) << amount;
    EXPECT_EQ(snapshot(), before);
    EXPECT_NO_THROW(AddInExRecord(values(RecordKind::Out, 9001, kMaxAmount, kCash)));
}

TEST(InExAmount, OnlyPlainPositiveNumbersParse)
{
    struct Case {
        const char* typed;
        std::optional<double> value;
    };
    // Empty and all-zero text parse to 0 rather than fail; refusing a zero amount is left to the
    // writer. A leading or trailing dot is accepted but a lone dot is not. ASCII and full-width
    // commas, exponents, hex, inf, nan, a minus sign and full-width digits are refused, while the
    // ideographic full stop counts as a decimal point. 10^12 parses and one cent more does not.
    const Case cases[] = {
        {"12.5", 12.5}, {" 7 ", 7.0}, {"12.", 12.0}, {".5", 0.5}, {"", 0.0}, {"0.00", 0.0},
        {"1.2.3", std::nullopt}, {"-5", std::nullopt}, {"1e3", std::nullopt}, {"12abc", std::nullopt},
        {".", std::nullopt}, {"1,5", std::nullopt}, {"1,000.5", std::nullopt}, {"1，000", std::nullopt},
        {"12。5", 12.5}, {"１２", std::nullopt}, {"0x10", std::nullopt},
        {"1e309", std::nullopt}, {"1000000000000", 1e12}, {"1000000000000.01", std::nullopt}, {"inf", std::nullopt},
        {"nan", std::nullopt},
    };
    // fromUtf8 is needed because several typed texts hold non-ASCII characters.
    for (const Case& c : cases)
        EXPECT_EQ(ParseAmount(QString::fromUtf8(c.typed)), c.value) << c.typed;
}

} // namespace
} // namespace pellory::test
