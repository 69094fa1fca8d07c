// The filtered record list (账户收支明细): which records each combination of
// filters lets through and in what order, its total, the remark taken as
// literal text, the presets an opener hands it, and when it lists.
#include "ledger/LedgerMenus.h"
#include "ledger/RecordListStore.h"
#include "platform/FlexGrid.h"
#include "platform/Twips.h"
#include "support/HostileValues.h"
#include "support/KeyTyping.h"
#include "test_record_list_fixture.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyleOptionViewItem>
#include <QDeadlineTimer>
#include <QThread>

namespace pellory::test {
namespace {

const QDate kFirst(2023, 1, 1);
const QDate kLast(2024, 12, 31);
const QDate kJan1(2024, 1, 1);
const QDate kJan31(2024, 1, 31);

// Lets window messages (timers among them) run for up to ms, or until done
// holds; returns whether it held.
bool pumpUntil(int ms, const std::function<bool()>& done = [] { return false; })
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

TEST_F(RecordListTest, EachCombinationOfFiltersListsItsRecordsInOrderWithTheirTotal)
{
    struct Case {
        const char* what;
        qint32 account;   // 0: all accounts
        int item;         // 0: every item
        const char* kind; // "": both kinds
        QDate begin, end;
        const char* remark;
        QStringList expected;
        const char* total;
    };
    // Order: item name, account name, date, record id (names in code point
    // order: 交通 < 工资 < 转账转入 < 转账转出 < 餐饮, 农行 < 工行).
    const Case cases[] = {
        {"everything: never the deleted, hidden, other user's or remark-less records", 0, 0, "", kFirst, kLast, "",
         {"C", "D", "E", "Tin", "Tout", "G", "H", "A", "F", "B"}, "2249.40"},
        {"one month, both kinds, both transfer halves", 0, 0, "", kJan1, kJan31, "",
         {"D", "Tin", "Tout", "H", "A", "F", "B"}, "1241.30"},
        {"one account", kFarm, 0, "", kJan1, kJan31, "", {"D", "Tin", "H", "A", "F"}, "1121.00"},
        {"one account and item", kFarm, 9001, "", kJan1, kJan31, "", {"H", "A", "F"}, "21.00"},
        {"one item, all accounts", 0, 9001, "", kJan1, kJan31, "", {"H", "A", "F", "B"}, "41.30"},
        {"expenses only", 0, 0, "支出", kJan1, kJan31, "", {"Tout", "H", "A", "F", "B"}, "141.30"},
        {"incomes only", 0, 0, "收入", kFirst, kLast, "", {"D", "E", "Tin"}, "2100.10"},
        {"one account's expenses", kBank, 0, "支出", kFirst, kLast, "", {"Tout", "B"}, "120.30"},
        {"an item of the other kind", 0, 9001, "收入", kFirst, kLast, "", {}, ""},
        {"across the year boundary", 0, 0, "", QDate(2023, 12, 31), kJan1, "", {"G", "H"}, "7.00"},
        {"one day, both bounds inclusive", 0, 0, "", QDate(2024, 1, 5), QDate(2024, 1, 5), "", {"A", "F"}, "17.00"},
        {"a range without records: no total row", 0, 0, "", QDate(2025, 1, 1), QDate(2025, 12, 31), "", {}, ""},
        {"a word of the remark", 0, 0, "", kFirst, kLast, "饭", {"A", "B"}, "30.30"},
        {"blanks around the remark do not count", 0, 0, "", kFirst, kLast, "  午饭 ", {"A"}, "10.00"},
        {"\"50%\" is literal: not 500元", 0, 0, "", kFirst, kLast, "50%", {"B"}, "20.30"},
        {"\"%\" alone", 0, 0, "", kFirst, kLast, "%", {"B"}, "20.30"},
        {"\"_\" is literal: not every remark", 0, 0, "", kFirst, kLast, "_", {"C"}, "5.00"},
        {"the escape character itself", 0, 0, "", kFirst, kLast, "\\", {}, ""},
        {"a single quote", 0, 0, "", kFirst, kLast, "O'Brien", {"E"}, "1000.10"},
        {"a lone quote", 0, 0, "", kFirst, kLast, "'", {"E"}, "1000.10"},
    };
    const auto w = openList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        filter(*w, c.account, c.item, QString::fromUtf8(c.kind), c.begin, c.end, QString::fromUtf8(c.remark));
        EXPECT_EQ(listed(*w), c.expected);
        EXPECT_EQ(total(*w), QString::fromUtf8(c.total));
        EXPECT_EQ(w->GrdData->Rows(), c.expected.isEmpty() ? 1 : c.expected.size() + 2);
    }
}

TEST_F(RecordListTest, RowsShowNamesDatesAndAmountsUnderTheHeadings)
{
    const auto w = openList();
    filter(*w, kBank, 0, QString(), kFirst, kLast);
    const FlexGrid& g = *w->GrdData;
    const QStringList heads{"序号", "", "收支项目", "发生额", "对应账户", "发生日期", "说明"};
    for (int c = 0; c < heads.size(); ++c)
        EXPECT_EQ(g.TextMatrix(0, c), heads[c]);
    EXPECT_EQ(g.ColWidth(FrmSUM::ColID), 0);
    // 工资 (E), 转账转出 (Tout), 餐饮 (B).
    EXPECT_EQ(listed(*w), (QStringList{"E", "Tout", "B"}));
    const QStringList row{"1", QString::number(ids["E"]) + ".00", "工资", "1000.10", "工行", "2024-03-31", "O'Brien的工资"};
    for (int c = 0; c < row.size(); ++c)
        EXPECT_EQ(g.TextMatrix(1, c), row[c]) << c;
    EXPECT_EQ(g.ColAlignment(FrmSUM::ColAmount), flex::AlignRightCenter);
    EXPECT_EQ(g.TextMatrix(4, 0), "");
    EXPECT_EQ(g.TextMatrix(4, FrmSUM::ColItem), "合计");
    // The list opens on its first record, ready for the keyboard.
    EXPECT_EQ(g.Row(), 1);
    EXPECT_TRUE(g.IsRowSelected(1));
}

TEST_F(RecordListTest, ListsOfferLiveAccountsByIdAndLiveItemsByCodeWithTheirKind)
{
    env->exec("insert into AccountInfo (ID,AName,AccountType,Bank,Bill,Msum,UserID) values (9,'甲','0101','1001','2001',0,'ADMIN')");
    env->exec("update AccountInfo set ID=0 where ID=4");   // ids, not names or insertion, give the order
    const auto w = openList();
    QStringList accounts;
    for (int i = 0; i < w->CboActName->count(); ++i)
        accounts << w->LstActName->item(i)->text() + u'=' + w->CboActName->itemText(i);
    EXPECT_EQ(accounts, (QStringList{"0=农行", "1=现金", "2=工行", "9=甲"}));
    EXPECT_EQ(w->CboActName->currentIndex(), 0);

    ASSERT_EQ(w->CboClass->count(), w->LstClass->count());
    EXPECT_EQ(w->LstClass->item(0)->text(), "8001");
    EXPECT_EQ(w->CboClass->itemText(0), "收入\t工资");
    const int out = static_cast<int>(w->CboClass->findText(QStringLiteral("支出\t餐饮")));
    ASSERT_GE(out, 0);
    EXPECT_EQ(w->LstClass->item(out)->text(), "9001");
    for (int i = 1; i < w->LstClass->count(); ++i)
        EXPECT_LT(w->LstClass->item(i - 1)->text(), w->LstClass->item(i)->text());
    EXPECT_TRUE(w->CboClass->findText(QStringLiteral("支出\t其他支出")) < 0);   // deleted item
    EXPECT_EQ(w->CboClass->currentIndex(), -1);
    EXPECT_EQ(w->CboEnOut->currentIndex(), -1);
    EXPECT_EQ(w->DTB->date(), QDate::currentDate().addDays(1 - QDate::currentDate().day()));
    EXPECT_EQ(w->DTE->date(), QDate::currentDate());
}

TEST_F(RecordListTest, EveryFilterControlListsAgainOnce)
{
    const auto w = openList();
    EXPECT_EQ(w->QueryCount(), 1);   // the menu's list opens listed
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"account", [&] { w->CboActName->setCurrentIndex(1); }},
        {"item", [&] { w->CboClass->setCurrentIndex(2); }},
        {"kind", [&] { w->CboEnOut->setCurrentIndex(1); }},
        {"check box", [&] { w->ChkACT->click(); }},
        {"first day", [&] { w->DTB->setDate(QDate(2020, 1, 1)); }},
        {"last day", [&] { w->DTE->setDate(QDate::currentDate().addDays(-1)); }},
        {"button", [&] { w->CmdOk->click(); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        const int before = w->QueryCount();
        change();
        EXPECT_EQ(w->QueryCount(), before + 1);
    }
}

TEST_F(RecordListTest, TypingARemarkListsTheFinalTextWithoutAListPerKey)
{
    const auto w = openList();
    filter(*w, 0, 0, QString(), kFirst, kLast);
    const int before = w->QueryCount();
    w->TxtRemark->setFocus();
    typeText(w->TxtRemark, QStringLiteral("ABC"));
    commitText(w->TxtRemark, QStringLiteral("的工资"));   // "ABC的工资": nothing
    w->TxtRemark->clear();
    typeText(w->TxtRemark, QStringLiteral("o'b"));   // case does not matter for letters
    EXPECT_EQ(w->QueryCount(), before);   // gathered, not yet listed
    EXPECT_TRUE(pumpUntil(3000, [&] { return w->QueryCount() > before; }));
    EXPECT_EQ(w->QueryCount(), before + 1);
    EXPECT_EQ(listed(*w), (QStringList{"E"}));
    // The button lists at once whatever is pending, and once only.
    typeText(w->TxtRemark, QStringLiteral("x"));
    w->CmdOk->click();
    EXPECT_EQ(w->QueryCount(), before + 2);
    EXPECT_TRUE(listed(*w).isEmpty());
    pumpUntil(400);
    EXPECT_EQ(w->QueryCount(), before + 2);
}

TEST_F(RecordListTest, ATypedDateListsWhenItIsCompleteNotOnEveryDigit)
{
    const auto w = openList();
    w->show();
    w->DTB->setFocus();
    w->DTB->setSelectedSection(QDateTimeEdit::YearSection);
    const int before = w->QueryCount();
    typeText(w->DTB, QStringLiteral("2023"));
    EXPECT_EQ(w->QueryCount(), before);
    pressKey(w->DTB, Qt::Key_Return);
    EXPECT_EQ(w->DTB->date().year(), 2023);
    EXPECT_EQ(w->QueryCount(), before + 1);
}

TEST_F(RecordListTest, ALastDayBeforeTheFirstPutsBothOnToday)
{
    add(9001, 6, kFarm, QDate::currentDate(), QStringLiteral("今天"));
    const auto w = openList();
    filter(*w, kFarm, 0, QString(), kFirst, kLast);
    w->DTE->setDate(QDate(2022, 6, 1));
    EXPECT_EQ(w->DTB->date(), QDate::currentDate());
    EXPECT_EQ(w->DTE->date(), QDate::currentDate());
    // The list is the one of the range the pickers now show.
    EXPECT_EQ(total(*w), "6.00");
}

TEST_F(RecordListTest, APresetAppliesAsAWholeAndListsOnceWhenAsked)
{
    ids["Later"] = add(9001, 9, kFarm, QDate::currentDate().addMonths(2), QStringLiteral("将来"));
    const QDate later = QDate::currentDate().addMonths(2);
    struct Case {
        const char* what;
        bool byAct;
        const char* account;
        const char* item;
        QDate begin, end;
        bool accountChecked;
        int accountIndex;   // expected selection in CboActName
        const char* itemCode;   // expected selection ("" none)
        QStringList expected;
    };
    const Case cases[] = {
        {"one account and item", true, "4", "9001", kFirst, kLast, true, 2, "9001", {"G", "H", "A", "F"}},
        // The account list keeps its first entry, unused.
        {"all accounts", false, "4", "9001", kFirst, kLast, false, 0, "9001", {"G", "H", "A", "F", "B"}},
        // Both days after today: neither is put back on today on the way.
        {"a range after today", true, "4", "9001", later.addDays(-later.day() + 1), later.addDays(5), true, 2, "9001", {"Later"}},
        // An item code untrimmed as the grid holds it; unknown codes filter nothing.
        {"an unknown item", true, "2", "7777", kFirst, kLast, true, 1, "", {"E", "Tout", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrmSUM w;
        w.SumPreset = true;
        w.SumByAct = c.byAct;
        w.SumActID = QString::fromUtf8(c.account);
        w.SumClass = QString::fromUtf8(c.item);
        w.SumDateB = c.begin.toString(QStringLiteral("yyyy-MM-dd"));
        w.SumDateE = c.end.toString(QStringLiteral("yyyy-MM-dd"));
        w.Form_Load();
        EXPECT_EQ(w.QueryCount(), 0);
        w.CmdOk_Click();
        EXPECT_EQ(w.QueryCount(), 1);
        EXPECT_EQ(w.ChkACT->isChecked(), c.accountChecked);
        EXPECT_EQ(w.CboActName->currentIndex(), c.accountIndex);
        const int item = w.CboClass->currentIndex();
        EXPECT_EQ(item < 0 ? QString() : w.LstClass->item(item)->text(), QString::fromUtf8(c.itemCode));
        EXPECT_EQ(w.DTB->date(), c.begin);
        EXPECT_EQ(w.DTE->date(), c.end);
        EXPECT_EQ(listed(w), c.expected);
    }
}

TEST_F(RecordListTest, APresetAccountThatIsGoneSelectsNothingAndListsNothing)
{
    FrmSUM w;
    w.SumPreset = true;
    w.SumByAct = true;
    w.SumActID = QStringLiteral("3");   // deleted
    w.SumClass = QStringLiteral("9001");
    w.SumDateB = QStringLiteral("2023-01-01");
    w.SumDateE = QStringLiteral("2024-12-31");
    w.Form_Load();
    w.CmdOk_Click();
    EXPECT_EQ(w.CboActName->currentIndex(), -1);
    EXPECT_EQ(w.GrdData->Rows(), 1);
    EXPECT_EQ(w.QueryCount(), 0);
}

TEST_F(RecordListTest, WithoutAccountsTheListStaysEmpty)
{
    env->exec("update AccountInfo set RecStatus='D' where UserID='ADMIN'");
    const auto w = openList();
    w->ChkACT->setChecked(false);
    EXPECT_EQ(w->GrdData->Rows(), 1);
    EXPECT_EQ(w->QueryCount(), 0);
}

TEST_F(RecordListTest, ThousandsOfCentsAddUpToTheCentsListed)
{
    // 0.1 ten thousand times: a plain double sum drifts off 1000.
    seedSocks(10000, "0.1");
    const auto w = openList();
    filter(*w, kCash, 9002, QString(), kFirst, kLast);
    EXPECT_EQ(w->GrdData->Rows(), 10000 + 2);
    EXPECT_EQ(total(*w), "1000.00");
}

TEST_F(RecordListTest, ATotalOfEightDigitsShowsWholeInItsColumn)
{
    // The total of a ledger of 100,000 records: wider than the amount
    // column's 1200 twips, it widens the column instead of showing cut.
    env->exec("INSERT INTO Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,RecStatus,UserID)"
              " VALUES (20001, '9002', 10000000, 1, '2024-05-01', '房子', '', 'ADMIN'),"
              " (20002, '9002', 304541.04, 1, '2024-05-02', '装修', '', 'ADMIN')");
    const auto w = openList();
    w->resize(900, 600);
    w->show();
    filter(*w, kCash, 9002, QString(), kFirst, kLast);
    ASSERT_EQ(total(*w), "10304541.04");
    const FlexGrid& g = *w->GrdData;
    const int last = g.Rows() - 1;
    const QModelIndex cell = g.model()->index(last - 1, FrmSUM::ColAmount);
    QStyleOptionViewItem option;
    option.initFrom(&g);
    option.font = g.font();
    option.features |= QStyleOptionViewItem::HasDisplay;
    const int needed = g.itemDelegateForIndex(cell)->sizeHint(option, cell).width() + 1;
    EXPECT_GE(g.columnWidth(FrmSUM::ColAmount), needed);
    EXPECT_EQ(g.ColWidth(FrmSUM::ColAmount), 1200);
    // Listing again without the large records gives the column back its width.
    filter(*w, kFarm, 0, QString(), kFirst, kLast);
    EXPECT_EQ(g.columnWidth(FrmSUM::ColAmount), twips::toPixels(1200));
}

TEST_F(RecordListTest, AChangeWhileAListFillsListsAfterItNeverInsideIt)
{
    seedSocks(5000, "1");
    const auto w = openList();
    filter(*w, kCash, 0, QString(), kFirst, kLast);
    ASSERT_EQ(w->GrdData->Rows(), 5000 + 2);
    const int before = w->QueryCount();
    int duringFill = -1;
    // Runs with the window messages the fill lets through.
    QTimer::singleShot(0, w.get(), [&] {
        w->TxtRemark->setText(QStringLiteral("没有这样的说明"));
        w->CmdOk_Click();
        duringFill = w->QueryCount();
    });
    w->CmdOk_Click();
    EXPECT_EQ(duringFill, before + 1);   // the change did not start a second query inside the first
    EXPECT_EQ(w->QueryCount(), before + 2);
    EXPECT_EQ(w->GrdData->Rows(), 1);   // the list is that of the final remark
}

TEST_F(RecordListTest, OneAccountIsReadThroughItsOwnIndexStreamedAndOneItemOfItIsNotSorted)
{
    // The engine's own plan for the statement of each filter: one account's
    // records come from the owner-account-date index (never a walk over the
    // owner's other accounts), and one item of one account comes in the
    // list's order without a sort.
    const auto planOf = [&](const recordlist::Statement& st) {
        const Recordset rs = db().Execute(QStringLiteral("EXPLAIN QUERY PLAN ") + st.sql, st.params);
        QStringList steps;
        for (int r = 0; r < rs.RecordCount(); ++r)
            steps << rs.at(r, 3).toString();
        return steps.join(u'\n');
    };
    RecordFilter f;
    f.login = QStringLiteral("ADMIN");
    f.account = kFarm;
    f.begin = kFirst;
    f.end = kLast;
    const QString oneAccount = planOf(recordlist::List(f));
    EXPECT_TRUE(oneAccount.contains(QStringLiteral("ix_inex_user_act_date"))) << oneAccount.toStdString();
    EXPECT_FALSE(oneAccount.contains(QStringLiteral("ix_inex_user_date"))) << oneAccount.toStdString();
    // Every column has a declared type, so the rows stream into the grid
    // instead of being read whole first.
    for (const bool all : {false, true}) {
        RecordFilter g = f;
        if (all)
            g.account.reset();
        const recordlist::Statement st = recordlist::List(g);
        EXPECT_TRUE(Query(db(), st.sql, st.params).TypesDeclared()) << all;
    }
    f.itemCode = QStringLiteral("9001");
    const QString oneItem = planOf(recordlist::List(f));
    EXPECT_TRUE(oneItem.contains(QStringLiteral("ix_inex_user_act_class_date"))) << oneItem.toStdString();
    EXPECT_FALSE(oneItem.contains(QStringLiteral("TEMP B-TREE"))) << oneItem.toStdString();
}

TEST_F(RecordListTest, AllItemsOfOneAccountComeInItemNameDateAndIdOrder)
{
    // Item names that are shared, missing, empty or of any bytes, records
    // whose item row is missing or whose item is gone, dates and ids in any
    // order: the list of one account is the records as one statement ordered
    // by item name, date and id gives them, numbered from 1.
    env->exec("update act set aname='同名' where acode in ('9004','9005')");
    env->exec("update act set aname=NULL where acode='9006'");
    env->exec("update act set aname='' where acode='9007'");
    env->exec("update act set aname=CAST(x'e5ff41' AS TEXT) where acode='9008'");
    env->exec("update act set aname=CAST(x'e5fe41' AS TEXT) where acode='9009'");
    env->exec("update act set RecStatus='D' where acode='9010'");
    QRandomGenerator rng(31);
    const char* codes[] = {"9001", "9003", "9004", "9005", "9006", "9007", "9008", "9009", "9010", "7777", "8001"};
    QStringList rows;
    for (int i = 0; i < 600; ++i) {
        const QString code = i % 97 == 0 ? QStringLiteral("NULL")
                                         : u'\'' + QString::fromLatin1(codes[rng.bounded(11)]) + u'\'';
        rows << QStringLiteral("(%1, %2, %3, %4, '2024-%5-%6', '记', '', 'ADMIN')")
                    .arg(30000 + static_cast<int>(rng.bounded(100000)) * 7 + i % 7)
                    .arg(code)
                    .arg(1 + rng.bounded(900))
                    .arg(kFarm)
                    .arg(1 + rng.bounded(3), 2, 10, QChar(u'0'))
                    .arg(1 + rng.bounded(28), 2, 10, QChar(u'0'));
    }
    env->exec(QStringLiteral("INSERT OR IGNORE INTO Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,"
                             "RecStatus,UserID) VALUES ")
              + rows.join(u','));
    const Recordset expected = db().Execute(
        QStringLiteral("SELECT d.ID FROM Tbl_InExData d LEFT JOIN act i ON d.ClassID=i.acode"
                       " WHERE (i.RecStatus IS NULL OR i.RecStatus NOT IN ('D','E'))"
                       " AND (d.RecStatus IS NULL OR d.RecStatus NOT IN ('D','E')) AND d.UserID='ADMIN'"
                       " AND d.CorrActCode=? AND d.OcurrDate>='2023-01-01' AND d.OcurrDate<='2024-12-31'"
                       " AND d.Abstract LIKE '%%' ORDER BY i.aname, d.OcurrDate, d.ID"),
        {static_cast<std::int64_t>(kFarm)});
    ASSERT_GT(expected.RecordCount(), 500);
    const auto w = openList();
    filter(*w, kFarm, 0, QString(), kFirst, kLast);
    ASSERT_EQ(w->GrdData->Rows(), expected.RecordCount() + 2);
    for (int r = 0; r < expected.RecordCount(); ++r) {
        ASSERT_EQ(w->GrdData->TextMatrix(r + 1, FrmSUM::ColID).toDouble(), expected.at(r, 0).toDouble()) << r;
        ASSERT_EQ(w->GrdData->TextMatrix(r + 1, 0), QString::number(r + 1));
    }
}

TEST_F(RecordListTest, NamesAreTheCurrentOnesAndAGoneAccountOrItemIsHandledAsBefore)
{
    const auto w = openList();
    // Renamed after the window filled its lists: the list shows the new name.
    env->exec("update AccountInfo set AName='新农行' where ID=4");
    filter(*w, kFarm, 9001, QString(), kJan1, kJan31);
    EXPECT_EQ(listed(*w), (QStringList{"H", "A", "F"}));
    EXPECT_EQ(w->GrdData->TextMatrix(1, FrmSUM::ColAccount), "新农行");

    // A record whose item row is missing altogether is listed without an
    // item name, before the named ones, with one account or all of them.
    env->exec("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,RecStatus,UserID)"
              " values (950,'9999',2,4,'2024-01-20','无项目','','ADMIN')");
    filter(*w, kFarm, 0, QString(), kJan1, kJan31);
    EXPECT_EQ(listed(*w), (QStringList{"950", "D", "Tin", "H", "A", "F"}));
    EXPECT_EQ(w->GrdData->TextMatrix(1, FrmSUM::ColItem), "");
    filter(*w, 0, 0, QString(), kJan1, kJan31);
    EXPECT_EQ(listed(*w).value(0), "950");

    // Deleted after the window filled its lists: the account lists nothing.
    env->exec("update AccountInfo set RecStatus='D' where ID=4");
    filter(*w, kFarm, 0, QString(), kJan1, kJan31);
    EXPECT_EQ(w->GrdData->Rows(), 1);
    filter(*w, kFarm, 9001, QString(), kJan1, kJan31);
    EXPECT_EQ(w->GrdData->Rows(), 1);
}

TEST_F(RecordListTest, HostileRemarksAreFoundAsTheyAreWritten)
{
    const auto w = openList();
    qint32 id = 2000;
    for (const QString& remark : HostileValues()) {
        // No box stores a NUL; the engine refuses a search pattern of more
        // than 50,000 bytes whatever it holds.
        if (remark.contains(QChar(0)) || remark.size() > 1000)
            continue;
        ++id;
        db().ExecuteNonQuery(QStringLiteral("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,"
                                            "Abstract,RecStatus,UserID) values (?,'9002',1,?,'2024-06-01',?,'','ADMIN')"),
                             {id, kCash, remark});
        SCOPED_TRACE(remark.left(40).toStdString());
        filter(*w, kCash, 0, QString(), kFirst, kLast, remark);
        EXPECT_EQ(listed(*w), QStringList{QString::number(id)});
        EXPECT_EQ(total(*w), "1.00");
    }
}

TEST_F(RecordListTest, EveryBoxHasALabelThatNamesIt)
{
    const auto w = openList();
    for (QLabel* label : w->findChildren<QLabel*>()) {
        if (!label->buddy())
            continue;
        EXPECT_EQ(label->buddy()->accessibleName(), label->text()) << label->objectName().toStdString();
    }
    for (QWidget* box : std::initializer_list<QWidget*>{w->DTB, w->DTE, w->CboClass, w->CboActName, w->CboEnOut, w->TxtRemark}) {
        bool labelled = false;
        for (QLabel* label : w->findChildren<QLabel*>())
            labelled = labelled || label->buddy() == box;
        EXPECT_TRUE(labelled) << box->objectName().toStdString();
    }
    EXPECT_FALSE(w->ChkACT->accessibleName().isEmpty());
}

TEST_F(RecordListTest, TheMenuShowsOneSharedList)
{
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    FrmSUM* a = ledger::ShowSum(&area);
    FrmSUM* b = ledger::ShowSum(&area);
    EXPECT_EQ(a, b);
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_TRUE(a->isVisible());
    a->CmdExit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(area.subWindowList().size(), 0);
    FrmSUM* c = ledger::ShowSum(&area);
    EXPECT_EQ(area.subWindowList().size(), 1);
    c->CmdExit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace pellory::test
