// The memo, plan and note lists: their filters, order, opening state, and
// the add, change and delete commands.
#include "test_notes_fixture.h"

#include <QKeyEvent>

using namespace pellory;
using namespace pellory::test;

namespace {

// Exercises FrmPersonalList for each note kind against rows inserted with the fixture's seed
// helper, reading the shown texts through listed. ChkOK limits rows to the month of DTPicker.
// ChkIsOK, present only for memo and plan, limits them to rows not marked done, and a RecStatus of
// 'D' hides a row under any filter. Edit, double-click and Return open the kind's entry window for
// the selected row, where a save refreshes the list and a cancel does not. Delete asks first, then
// marks the row and updates the main window's memo reminder.
class NoteListTest : public NotesTest {};

void pressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // The key goes straight to the widget's event handler without needing focus, so the grid's key
    // handling runs before this returns.
    QCoreApplication::sendEvent(w, &press);
}

} // namespace

TEST_F(NoteListTest, MemoAndPlanFiltersKeepLiveRowsOfTheMonthAndNotDoneInOneOrder)
{
    for (NoteKind kind : {NoteKind::Memo, NoteKind::Plan}) {
        SCOPED_TRACE(kindName(kind));
        // The arguments after the text are SQL literals for PIsOK, PisAlarm and RecStatus; without
        // them a row counts as not done and live.
        seed(kind, QStringLiteral("2024-03-05"), QStringLiteral("b"));
        // Same state and date as "b": the key keeps them in one order.
        seed(kind, QStringLiteral("2024-03-05"), QStringLiteral("a"));
        seed(kind, QStringLiteral("2024-03-20"), QStringLiteral("late"));
        seed(kind, QStringLiteral("2024-03-01"), QStringLiteral("done"), QStringLiteral("'Y'"));
        seed(kind, QStringLiteral("2024-03-10"), QStringLiteral("gone"), QStringLiteral("'N'"), QStringLiteral("'Y'"),
             QStringLiteral("'D'"));
        // Only "D" deletes.
        seed(kind, QStringLiteral("2024-03-12"), QStringLiteral("marked"), QStringLiteral("'N'"), QStringLiteral("'N'"),
             QStringLiteral("'X'"));
        seed(kind, QStringLiteral("2024-05-02"), QStringLiteral("may"));
        seed(kind, QStringLiteral("2024-02-28"), QStringLiteral("feb-done"), QStringLiteral("'Y'"));
        seed(kind, QStringLiteral("2024-05-03"), QStringLiteral("gone-may"), QStringLiteral("'Y'"), QStringLiteral("'N'"),
             QStringLiteral("'D'"));

        FrmPersonalList* list = openList(kind);
        // Any day of the month picks it.
        list->DTPicker->setDate(QDate(2024, 3, 31));
        // Open rows come first, ordered by date and then by key, and done rows follow by date. So
        // "b" and "a" on 03-05 precede "marked" on 03-12, and with both filters off "may" on 05-02
        // comes before "feb-done" and "done".
        const struct {
            bool month;
            bool notDone;
            QStringList shown;
        } cases[] = {
            {true, true, {"b", "a", "marked", "late"}},
            {true, false, {"b", "a", "marked", "late", "done"}},
            {false, true, {"b", "a", "marked", "late", "may"}},
            {false, false, {"b", "a", "marked", "late", "may", "feb-done", "done"}},
        };
        for (const auto& c : cases) {
            list->ChkOK->setChecked(c.month);
            list->ChkIsOK->setChecked(c.notDone);
            list->CmdRefresh_Click();
            EXPECT_EQ(listed(*list), c.shown) << "month " << c.month << " not done " << c.notDone;
        }
        // The flags show as stored and the hidden key column holds the key.
        list->ChkOK->setChecked(false);
        list->ChkIsOK->setChecked(false);
        const int last = list->GrdData->Rows() - 1;
        // The last row is "done", dated 2024-03-01, with its flag shown as stored.
        EXPECT_EQ(list->GrdData->TextMatrix(last, NoteStore::ColIsOK), QStringLiteral("Y"));
        EXPECT_EQ(list->GrdData->TextMatrix(last, NoteStore::ColDate), QStringLiteral("2024-03-01"));
        // The key column stays in the grid at zero width.
        EXPECT_EQ(list->GrdData->ColWidth(NoteStore::ColSno), 0);
        // Closing the list's placed window and running deferred deletes lets the next kind start
        // with a fresh list.
        placedWidget(list)->close();
        flushDeletes();
    }
}

// Notes have no done box and filter only by month. The list opens on the current month, so its
// grid holds just the header row until the date is moved to March 2024.
TEST_F(NoteListTest, NoteListFiltersByMonthOnlyAndKeepsANoteAddedForThisMonth)
{
    seed(NoteKind::Note, QStringLiteral("2024-03-09"), QStringLiteral("n1"));
    seed(NoteKind::Note, QStringLiteral("2024-03-02"), QStringLiteral("n0"));
    seed(NoteKind::Note, QStringLiteral("2024-03-03"), QStringLiteral("gone"), QString(), QString(), QStringLiteral("'D'"));
    seed(NoteKind::Note, QStringLiteral("2024-04-01"), QStringLiteral("april"));
    seed(NoteKind::Note, QStringLiteral("2024-03-09"), QStringLiteral("n2"));

    FrmPersonalList* list = openList(NoteKind::Note);
    EXPECT_EQ(list->ChkIsOK, nullptr);
    ASSERT_TRUE(list->ChkOK->isChecked());
    // Nothing of this month yet.
    EXPECT_EQ(list->GrdData->Rows(), 1);

    list->DTPicker->setDate(QDate(2024, 3, 1));
    // Changing the date or the month box reloads the grid with no refresh call; n1 precedes n2 on
    // the same day by key.
    EXPECT_EQ(listed(*list), (QStringList{"n0", "n1", "n2"}));
    list->ChkOK->setChecked(false);
    EXPECT_EQ(listed(*list), (QStringList{"n0", "n1", "n2", "april"}));

    // A note kept today is found under this month.
    ASSERT_TRUE(withEntry([&] { list->CmdAddnew_Click(); }, [&](FrmPersonalDtl* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("FrmNoteDtl"));
        EXPECT_EQ(w->DTPicker->date(), QDate::currentDate());
        typeInto(w, QStringLiteral("today's note"));
        w->CmdOk_Click();
    }));
    list->ChkOK->setChecked(true);
    list->DTPicker->setDate(QDate::currentDate());
    EXPECT_EQ(listed(*list), QStringList{QStringLiteral("today's note")});
    list->DTPicker->setDate(QDate::currentDate().addMonths(-1));
    EXPECT_FALSE(listed(*list).contains(QStringLiteral("today's note")));
}

TEST_F(NoteListTest, EachListOpensOnItsOwnFirstList)
{
    const QDate today = QDate::currentDate();
    // Rows on the first of this month and two months back land inside and outside the month filter
    // whatever today is.
    const QString thisMonth = today.toString(QStringLiteral("yyyy-MM-01"));
    const QString earlier = today.addMonths(-2).toString(QStringLiteral("yyyy-MM-dd"));
    for (NoteKind kind : {NoteKind::Memo, NoteKind::Plan}) {
        seed(kind, thisMonth, QStringLiteral("open now"));
        seed(kind, thisMonth, QStringLiteral("done now"), QStringLiteral("'Y'"));
        seed(kind, earlier, QStringLiteral("open before"), QStringLiteral("'N'"), QStringLiteral("'Y'"));
    }
    seed(NoteKind::Note, thisMonth, QStringLiteral("note now"));
    seed(NoteKind::Note, earlier, QStringLiteral("note before"));

    // Memo: this month's open memos.
    FrmPersonalList* memo = openList(NoteKind::Memo);
    EXPECT_TRUE(memo->ChkOK->isChecked());
    EXPECT_TRUE(memo->ChkIsOK->isChecked());
    EXPECT_EQ(listed(*memo), QStringList{QStringLiteral("open now")});
    // Row 1 is the first data row, which is selected when the list opens.
    EXPECT_EQ(memo->GrdData->Row(), 1);

    // Plan: every open plan of every month, and the reminder checked.
    EXPECT_FALSE(main->Timer2->isActive());
    FrmPersonalList* plan = openList(NoteKind::Plan);
    EXPECT_FALSE(plan->ChkOK->isChecked());
    EXPECT_TRUE(plan->ChkIsOK->isChecked());
    EXPECT_EQ(listed(*plan), (QStringList{"open before", "open now"}));
    EXPECT_TRUE(main->Timer2->isActive());
    EXPECT_FALSE(main->Panel(5)->isHidden());

    // Note: this month's notes.
    FrmPersonalList* note = openList(NoteKind::Note);
    EXPECT_EQ(listed(*note), QStringList{QStringLiteral("note now")});

    // Asking again brings the same window back, filters as they were.
    plan->ChkIsOK->setChecked(false);
    // openList returns the existing window without resetting its filters, so the unticked box now
    // lists all three plans.
    EXPECT_EQ(openList(NoteKind::Plan), plan);
    EXPECT_EQ(listed(*plan).size(), 3);
}

// With only the header row, edit, double-click and Return open no modal window, and delete shows
// an exclamation asking for a row.
TEST_F(NoteListTest, AnEmptyListChangesNothingAndAsksForARowToDelete)
{
    for (NoteKind kind : {NoteKind::Memo, NoteKind::Plan, NoteKind::Note}) {
        SCOPED_TRACE(kindName(kind));
        FrmPersonalList* list = openList(kind);
        ASSERT_EQ(list->GrdData->Rows(), 1);
        EXPECT_EQ(modalsDuring([&] {
                      list->CmdEdit_Click();
                      emit list->GrdData->DblClick(1);
                      pressKey(list->GrdData, Qt::Key_Return);
                  }),
                  0);
        boxes.boxes.clear();
        list->CmdDelete_Click();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("请选择一个明细!"));
        EXPECT_EQ(boxes.boxes[0].style & 0x70, mb::Exclamation);
    }
}

TEST_F(NoteListTest, DeleteAsksThenHidesTheRowFromTheListAndTheReminder)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // A memo dated today with its alarm set makes ImgActive show panel 6.
    const qint64 sno = seed(NoteKind::Memo, today, QStringLiteral("call the bank"), QStringLiteral("'N'"),
                            QStringLiteral("'Y'"));
    main->ImgActive();
    ASSERT_FALSE(main->Panel(6)->isHidden());
    FrmPersonalList* list = openList(NoteKind::Memo);
    ASSERT_EQ(listed(*list), QStringList{QStringLiteral("call the bank")});

    // Only the first question is answered No; the second, raised by the Delete key, gets Yes and
    // deletes.
    boxes.answer(mb::No);
    list->CmdDelete_Click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("确定要删除吗?"));
    EXPECT_EQ(boxes.boxes[0].style, mb::YesNo | mb::Question);
    EXPECT_EQ(listed(*list).size(), 1);
    EXPECT_EQ(field(NoteKind::Memo, sno, "RecStatus"), QString());

    // The Delete key asks the same; Yes deletes.
    pressKey(list->GrdData, Qt::Key_Delete);
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(list->GrdData->Rows(), 1);
    EXPECT_EQ(field(NoteKind::Memo, sno, "RecStatus"), QStringLiteral("D"));
    EXPECT_TRUE(main->Panel(6)->isHidden());
    EXPECT_FALSE(main->Timer3->isActive());
    list->ChkOK->setChecked(false);
    list->ChkIsOK->setChecked(false);
    // With both filters off the row is still missing, because a RecStatus of 'D' hides it under
    // any filter.
    EXPECT_TRUE(listed(*list).isEmpty());
}

TEST_F(NoteListTest, ChangingARowOpensItsWindowAndASaveRefreshesWhileCancelLeavesTheList)
{
    seed(NoteKind::Plan, QStringLiteral("2024-01-02"), QStringLiteral("first"));
    const qint64 sno = seed(NoteKind::Plan, QStringLiteral("2024-01-01"), QStringLiteral("buy a bike"));
    FrmPersonalList* list = openList(NoteKind::Plan);
    ASSERT_EQ(listed(*list), (QStringList{"buy a bike", "first"}));
    // The key column reads "n.00"; the window gets the whole number.
    ASSERT_EQ(list->GrdData->TextMatrix(1, NoteStore::ColSno), QString::number(sno) + QStringLiteral(".00"));

    // Return on the grid opens the selected row in mode 1 with the whole-number key.
    ASSERT_TRUE(withEntry([&] { pressKey(list->GrdData, Qt::Key_Return); }, [&](FrmPersonalDtl* w) {
        EXPECT_EQ(w->EditMode, 1);
        EXPECT_EQ(w->EditSno, QString::number(sno));
        EXPECT_EQ(w->TextBox()->toPlainText(), QStringLiteral("buy a bike"));
        EXPECT_EQ(w->DTPicker->date(), QDate(2024, 1, 1));
        typeInto(w, QStringLiteral("buy a red bike"));
        w->CmdOk_Click();
    }));
    EXPECT_EQ(listed(*list), (QStringList{"buy a red bike", "first"}));

    // Cancelled: the list is not read again, even though the table changed.
    env->exec(QStringLiteral("update PPLAN set PRemark='changed elsewhere' where Sno=%1").arg(sno));
    ASSERT_TRUE(withEntry([&] { emit list->GrdData->DblClick(1); }, [&](FrmPersonalDtl* w) { w->CmdExit_Click(); }));
    // listed reads the grid as it stands, so only the explicit refresh below shows the outside
    // change.
    EXPECT_EQ(listed(*list), (QStringList{"buy a red bike", "first"}));
    list->CmdRefresh_Click();
    EXPECT_EQ(listed(*list), (QStringList{"changed elsewhere", "first"}));
}
