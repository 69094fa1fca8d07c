// The memo, plan and note entry windows: what a save writes, what it
// refuses, and what happens when the row is gone or the database fails.
#include "test_notes_fixture.h"

using namespace pellory;
using namespace pellory::test;

namespace {

// Drives FrmPersonalDtl, one entry window class that serves the memo, plan and note kinds, against
// their tables through NoteStore and the fixture's seed, field and count helpers. A window is
// built, given EditMode and EditSno, loaded and shown, and CmdOk_Click then inserts or updates a
// row and reports through a message box recorded in boxes. IsCancel is set true before each save.
// A completed save, or a row found gone, clears it and hides the window, while a refusal or a
// database error keeps it and leaves the window open. Memo and plan rows carry done and alarm
// flags; note rows do not.
class NoteEntryTest : public NotesTest {
protected:
    // A window of the kind, opened for a row (or for a new one) and shown.
    std::unique_ptr<FrmPersonalDtl> entry(NoteKind kind, qint32 editMode = 0, qint64 sno = 0)
    {
        auto w = std::make_unique<FrmPersonalDtl>(kind);
        // Mode 0 inserts a new row and mode 1 changes the row keyed by EditSno; Form_Load reads
        // that row, so both must be set before it runs.
        w->EditMode = editMode;
        w->EditSno = QString::number(sno);
        w->Form_Load();
        w->setModal(false);
        w->show();
        return w;
    }
};

// The three kinds, looped over by tests whose rules hold for all of them.
const NoteKind kAllKinds[] = {NoteKind::Memo, NoteKind::Plan, NoteKind::Note};

} // namespace

// ParseSno accepts only a positive whole number. Surrounding spaces and a zero fraction are
// allowed, as in "12.00", the form the list's key column shows, and 3000000000 still parses past
// 32 bits. A nonzero fraction, empty text, zero, a negative value, letters, trailing words or
// statements, and nan or inf all give nullopt.
TEST(NoteStoreKeys, KeysAreReadAsWholeNumbersOnly)
{
    const struct {
        const char* text;
        std::optional<qint64> key;
    } cases[] = {
        {"12.00", 12}, {" 7 ", 7}, {"12", 12}, {"3000000000.00", 3000000000LL},
        {"12.5", std::nullopt}, {"", std::nullopt}, {"0", std::nullopt}, {"-3", std::nullopt},
        {"abc", std::nullopt}, {"12 or 1=1", std::nullopt}, {"1;drop table PMEMO", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteStore::ParseSno(QLatin1String(c.text)), c.key) << c.text;
}

// One save per kind: leading and trailing blanks are trimmed and apostrophes are stored as typed.
// The new row gets a CreateTime with a null ModifyTime and RecStatus, and flagged kinds get PIsOK
// 'N' and the alarm flag from its box.
TEST_F(NoteEntryTest, ASaveStoresTheTrimmedTextWithItsQuotesAndStampsTheRow)
{
    for (NoteKind kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        // boxes persists across iterations, so it is cleared to keep index 0 pointing at this
        // kind's message.
        boxes.boxes.clear();
        auto w = entry(kind);
        w->IsCancel = true;
        w->DTPicker->setDate(QDate(2024, 6, 7));
        typeInto(w.get(), QStringLiteral("  it's Bob's 'list'  \n"));
        // The alarm box exists only for flagged kinds; for notes the pointer is null.
        if (w->ChkIsAlarm)
            w->ChkIsAlarm->setChecked(true);
        w->CmdOk_Click();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("保存成功！"));
        EXPECT_EQ(boxes.boxes[0].style, mb::Information);
        // A completed save clears IsCancel and hides the window, which is how a caller can tell it
        // was saved.
        EXPECT_FALSE(w->IsCancel);
        EXPECT_FALSE(w->isVisible());

        ASSERT_EQ(count(kind), 1);
        const qint64 sno = env->scalar(QStringLiteral("select Sno from ") + NoteStore::Table(kind)).toLongLong();
        const bool flags = NoteStore::HasFlags(kind);
        EXPECT_EQ(field(kind, sno, flags ? "PRemark" : "Remark"), QStringLiteral("it's Bob's 'list'"));
        EXPECT_EQ(field(kind, sno, flags ? "PlanDate" : "NoteDate"), QStringLiteral("2024-06-07"));
        const QString created = field(kind, sno, "CreateTime");
        // CreateTime must parse in the yyyy-MM-dd HH:mm:ss form.
        EXPECT_EQ(QDateTime::fromString(created, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid(), true) << created.toStdString();
        EXPECT_EQ(count(kind, QStringLiteral("ModifyTime is null and RecStatus is null")), 1);
        if (flags) {
            EXPECT_EQ(field(kind, sno, "PIsOK"), QStringLiteral("N"));
            EXPECT_EQ(field(kind, sno, "PisAlarm"), QStringLiteral("Y"));
        }

        // Changing it finds the row by its key and keeps its creation time.
        env->exec(QStringLiteral("update %1 set CreateTime='2001-01-01 00:00:00'").arg(NoteStore::Table(kind)));
        // Reopening in mode 1 with the key loads the stored text, date and flags.
        auto edit = entry(kind, 1, sno);
        EXPECT_EQ(edit->TextBox()->toPlainText(), QStringLiteral("it's Bob's 'list'"));
        // The loaded text's cursor is placed at its end.
        EXPECT_EQ(edit->TextBox()->textCursor().position(), edit->TextBox()->toPlainText().size());
        EXPECT_EQ(edit->DTPicker->date(), QDate(2024, 6, 7));
        if (flags) {
            EXPECT_FALSE(edit->ChkIsOK->isChecked());
            EXPECT_TRUE(edit->ChkIsAlarm->isChecked());
            edit->ChkIsOK->setChecked(true);
        }
        typeInto(edit.get(), QStringLiteral("done: it's"));
        edit->CmdOk_Click();
        EXPECT_EQ(boxes.lastText(), QStringLiteral("保存成功！"));
        EXPECT_EQ(field(kind, sno, flags ? "PRemark" : "Remark"), QStringLiteral("done: it's"));
        // The back-dated CreateTime survives the change, so an update leaves it alone and sets
        // ModifyTime instead.
        EXPECT_EQ(field(kind, sno, "CreateTime"), QStringLiteral("2001-01-01 00:00:00"));
        EXPECT_FALSE(field(kind, sno, "ModifyTime").isEmpty());
        if (flags) {
            EXPECT_EQ(field(kind, sno, "PIsOK"), QStringLiteral("Y"));
        }
        // Still one row: the change updated the row in place and inserted nothing.
        EXPECT_EQ(count(kind), 1);
    }
}

// Whitespace-only text counts as blank. Each kind refuses it with its own critical message, writes
// nothing and leaves the typed text untouched in the still-open window.
TEST_F(NoteEntryTest, BlankTextIsRefusedWithTheWindowsOwnMessage)
{
    const struct {
        NoteKind kind;
        const char* message;
    } cases[] = {
        {NoteKind::Memo, "备忘录内容不能为空!"},
        {NoteKind::Plan, "计划内容不能为空!"},
        {NoteKind::Note, "记事不能为空!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kindName(c.kind));
        boxes.boxes.clear();
        auto w = entry(c.kind);
        w->IsCancel = true;
        typeInto(w.get(), QStringLiteral("   \n  "));
        w->CmdOk_Click();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.boxes[0].style, mb::Critical);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->IsCancel);
        EXPECT_EQ(w->TextBox()->toPlainText(), QStringLiteral("   \n  "));
        EXPECT_EQ(count(c.kind), 0);
    }
}

TEST_F(NoteEntryTest, OnlyAnExactCapitalYTicksABox)
{
    // The extra seed arguments are SQL literals for PIsOK and PisAlarm. Lowercase 'y' leaves the
    // done box unticked while 'Y' ticks the alarm, and saving then writes the box states back as N
    // and Y.
    const qint64 sno = seed(NoteKind::Memo, QStringLiteral("2024-02-02"), QStringLiteral("x"), QStringLiteral("'y'"),
                            QStringLiteral("'Y'"));
    auto w = entry(NoteKind::Memo, 1, sno);
    EXPECT_FALSE(w->ChkIsOK->isChecked());
    EXPECT_TRUE(w->ChkIsAlarm->isChecked());
    w->CmdOk_Click();
    EXPECT_EQ(field(NoteKind::Memo, sno, "PIsOK"), QStringLiteral("N"));
    EXPECT_EQ(field(NoteKind::Memo, sno, "PisAlarm"), QStringLiteral("Y"));
}

TEST_F(NoteEntryTest, TheSharedWindowStartsEveryShowingFromItsOpeningState)
{
    // Default keeps one window per kind, shown by the list for both edit and add. The test changes
    // the repeat choice and the two extra dates and exits, then checks that adding resets every
    // field to its opening state.
    const qint64 sno = seed(NoteKind::Plan, QStringLiteral("2023-11-11"), QStringLiteral("save 100"),
                            QStringLiteral("'Y'"), QStringLiteral("'Y'"));
    FrmPersonalDtl& w = FrmPersonalDtl::Default(NoteKind::Plan);
    EXPECT_EQ(&w, &FrmPersonalDtl::Default(NoteKind::Plan));
    EXPECT_NE(&w, &FrmPersonalDtl::Default(NoteKind::Memo));
    ASSERT_EQ(w.objectName(), QStringLiteral("FrmPlanDtl"));

    FrmPersonalList* list = openList(NoteKind::Plan);
    // Unticking the not-done filter lets the seeded plan, which is marked done, appear so that
    // edit can open it.
    list->ChkIsOK->setChecked(false);
    ASSERT_TRUE(withEntry([&] { list->CmdEdit_Click(); }, [&](FrmPersonalDtl* shown) {
        ASSERT_EQ(shown, &w);
        EXPECT_TRUE(w.ChkIsOK->isChecked());
        EXPECT_TRUE(w.ChkIsAlarm->isChecked());
        // What nothing keeps, changed before leaving.
        w.CboSeq->setCurrentIndex(3);
        w.DTE->setDate(QDate(2030, 1, 1));
        w.DTNext->setDate(QDate(2030, 2, 1));
        w.CmdExit_Click();
    }));
    // Exit leaves IsCancel set, so the list treats the showing as cancelled.
    EXPECT_TRUE(w.IsCancel);

    ASSERT_TRUE(withEntry([&] { list->CmdAddnew_Click(); }, [&](FrmPersonalDtl* shown) {
        ASSERT_EQ(shown, &w);
        EXPECT_EQ(w.EditMode, 0);
        EXPECT_FALSE(w.ChkIsOK->isChecked());
        EXPECT_FALSE(w.ChkIsAlarm->isChecked());
        EXPECT_TRUE(w.TextBox()->toPlainText().isEmpty());
        EXPECT_EQ(w.DTPicker->date(), QDate::currentDate());
        EXPECT_EQ(w.DTE->date(), QDate::currentDate());
        EXPECT_EQ(w.DTNext->date(), QDate::currentDate());
        // There are four repeat choices, each a code, a tab and a label; index 3 was picked before
        // the exit and is back to 0 here.
        EXPECT_EQ(w.CboSeq->count(), 4);
        EXPECT_EQ(w.CboSeq->currentIndex(), 0);
        EXPECT_EQ(w.CboSeq->itemText(0), QStringLiteral("A\t只一次"));
        EXPECT_EQ(w.CboSeq->itemText(3), QStringLiteral("C\t每月一次"));
        w.CmdExit_Click();
    }));
    // The row is as it was.
    EXPECT_EQ(field(NoteKind::Plan, sno, "PRemark"), QStringLiteral("save 100"));
    // A null ModifyTime reads as an empty QString, so the exit wrote nothing.
    EXPECT_EQ(field(NoteKind::Plan, sno, "ModifyTime"), QString());
}

// The row is marked deleted, or removed, after its window loaded it. The save must report it gone,
// write nothing, and still hide the window with IsCancel cleared.
TEST_F(NoteEntryTest, ARowDeletedMeanwhileIsNotReportedAsSaved)
{
    const struct {
        const char* name;
        const char* gone;   // what happens to the row while its window is open
    } cases[] = {
        {"deleted from a list", "update %1 set RecStatus='D' where Sno=%2"},
        {"removed from the table", "delete from %1 where Sno=%2"},
    };
    for (NoteKind kind : kAllKinds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kindName(kind)) + ", " + c.name);
            boxes.boxes.clear();
            const qint64 sno = seed(kind, QStringLiteral("2024-02-02"), QStringLiteral("old"));
            auto w = entry(kind, 1, sno);
            w->IsCancel = true;
            ASSERT_EQ(w->TextBox()->toPlainText(), QStringLiteral("old"));
            // The statement is built from the kind's table and the key, so both cases serve every
            // kind.
            env->exec(QString::fromLatin1(c.gone).arg(NoteStore::Table(kind)).arg(sno));
            typeInto(w.get(), QStringLiteral("new"));
            w->CmdOk_Click();
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("这条记录已经被删除，没有保存！"));
            // Closed as saved-or-not, so the list reads the table again.
            EXPECT_FALSE(w->IsCancel);
            EXPECT_FALSE(w->isVisible());
            // No row, deleted or live, gained a ModifyTime or the new text.
            EXPECT_EQ(count(kind, QStringLiteral("ModifyTime is not null or ") + (NoteStore::HasFlags(kind)
                                                                                    ? QStringLiteral("PRemark='new'")
                                                                                    : QStringLiteral("Remark='new'"))),
                      0);
        }
    }
}

// A SQLite trigger that raises abort makes the insert or update fail. The box shows the database
// error number and description, while the window, its typed text and IsCancel stay as they were.
TEST_F(NoteEntryTest, AFailingSaveShowsTheDatabaseErrorAndKeepsTheWindowOpen)
{
    for (NoteKind kind : kAllKinds) {
        for (const char* when : {"insert", "update"}) {
            SCOPED_TRACE(std::string(kindName(kind)) + ", " + when);
            boxes.boxes.clear();
            const qint64 sno = seed(kind, QStringLiteral("2024-02-02"), QStringLiteral("kept"));
            env->exec(QStringLiteral("create trigger boom before %1 on %2 begin select raise(abort,'disk says no'); end")
                          .arg(QLatin1String(when), NoteStore::Table(kind)));
            // The mode follows the failing statement: insert writes a new row, and update targets
            // the seeded one.
            auto w = entry(kind, QLatin1String(when) == u"update" ? 1 : 0, sno);
            w->IsCancel = true;
            typeInto(w.get(), QStringLiteral("typed text"));
            w->CmdOk_Click();
            ASSERT_EQ(boxes.boxes.size(), 1u);
            const ShownBox& box = boxes.boxes[0];
            EXPECT_EQ(box.title, QStringLiteral("保存失败"));
            EXPECT_EQ(box.style, mb::Critical);
            EXPECT_TRUE(box.text.startsWith(QStringLiteral("请联系程序开发员，错误信息:\r\nErrNumber: ")))
                << box.text.toStdString();
            EXPECT_TRUE(box.text.contains(QStringLiteral("\r\nErrDescription:"))) << box.text.toStdString();
            EXPECT_TRUE(box.text.contains(QStringLiteral("disk says no"))) << box.text.toStdString();
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(w->IsCancel);
            EXPECT_EQ(w->TextBox()->toPlainText(), QStringLiteral("typed text"));
            EXPECT_EQ(count(kind), 1);
            // Only the seeded row exists, and it is unmodified whichever statement failed.
            EXPECT_EQ(count(kind, QStringLiteral("ModifyTime is null")), 1);
            // The trigger and all rows are dropped so the next iteration starts from an empty
            // table with no trigger.
            env->exec(QStringLiteral("drop trigger boom; delete from ") + NoteStore::Table(kind));
        }
    }
}
