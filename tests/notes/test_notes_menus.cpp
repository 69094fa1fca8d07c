// The personal-notes menu items and the main window's reminder icons, driven
// through the real main window as a user drives them.
#include "test_notes_fixture.h"

using namespace pellory;
using namespace pellory::test;

namespace {

class NotesMenuTest : public NotesTest {
protected:
    QList<FrmPersonalList*> lists() const { return windowsOf<FrmPersonalList>(); }
    // Finds an open list by the object name each list window is given, or returns null when none
    // has it.
    FrmPersonalList* shown(const QString& name) const
    {
        for (FrmPersonalList* list : lists())
            if (list->objectName() == name)
                return list;
        return nullptr;
    }
    // Enables the notes menu by signing in a user; a failed ASSERT here leaves only this helper,
    // so the calling test goes on.
    void signInUser()
    {
        addUser(QStringLiteral("ALICE"), QStringLiteral("pw"), QStringLiteral("0002"));
        signIn(QStringLiteral("ALICE"), QStringLiteral("pw"));
        ASSERT_EQ(MainCls().PubLoginID(), QStringLiteral("ALICE"));
    }
};

} // namespace

TEST_F(NotesMenuTest, EachItemShowsItsOneListAfterSignIn)
{
    const struct {
        const char* item;
        const char* window;
        const char* caption;
    } cases[] = {
        {"menuPlan", "FrmPlan", "个人收支计划"},
        {"menuMemo", "FrmMemo", "个人备忘录"},
        {"menuNote", "FrmNote", "个人记事本"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(item(c.item), nullptr);
        EXPECT_TRUE(main->IsWired(item(c.item))) << c.item;
    }
    // Out of reach until someone signs in, from the reminder panels too.
    EXPECT_FALSE(item("mnuPersonNote")->isEnabled());
    // Clicking the plan and memo reminder panels before anyone signs in must open no list either.
    main->StatusBar_PanelClick(5);
    main->StatusBar_PanelClick(6);
    EXPECT_TRUE(lists().isEmpty());
    signInUser();
    EXPECT_TRUE(item("mnuPersonNote")->isEnabled());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(item(c.item)->isEnabled());
        // Triggered twice on purpose: the second trigger must bring the same window forward, so
        // three lists in all remain below, not six.
        item(c.item)->trigger();
        item(c.item)->trigger();
        FrmPersonalList* list = shown(QLatin1String(c.window));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(list->IsLoaded());
    }
    EXPECT_EQ(lists().size(), 3);

    // The reminder panels bring the same plan and memo lists back.
    FrmPersonalList* plan = shown(QStringLiteral("FrmPlan"));
    FrmPersonalList* memo = shown(QStringLiteral("FrmMemo"));
    // Panel 5 leads to the plan list and panel 6 to the memo list; since both are open, the count
    // stays three and the same windows come back.
    main->StatusBar_PanelClick(5);
    main->StatusBar_PanelClick(6);
    EXPECT_EQ(lists().size(), 3);
    EXPECT_EQ(shown(QStringLiteral("FrmPlan")), plan);
    EXPECT_EQ(shown(QStringLiteral("FrmMemo")), memo);

    // Closed, a list opens afresh from the panel too.
    plan->CmdExit_Click();
    // Processes the pending deletions so the closed list is really gone before it is looked for.
    flushDeletes();
    EXPECT_EQ(shown(QStringLiteral("FrmPlan")), nullptr);
    main->StatusBar_PanelClick(5);
    ASSERT_NE(shown(QStringLiteral("FrmPlan")), nullptr);
    EXPECT_TRUE(shown(QStringLiteral("FrmPlan"))->IsLoaded());
}

TEST_F(NotesMenuTest, TheReminderIconFollowsPlansAndMemosAddedDoneAndDeleted)
{
    // Each case pairs a kind with its status panel, the icon index the panel starts on, the timer
    // that blinks it and the slot that timer calls.
    const struct {
        NoteKind kind;
        const char* item;
        const char* window;
        int panel;
        int firstIcon;
        QTimer* timer;
        std::function<void()> tick;
    } cases[] = {
        {NoteKind::Plan, "menuPlan", "FrmPlan", 5, 1, main->Timer2, [this] { main->Timer2_Timer(); }},
        {NoteKind::Memo, "menuMemo", "FrmMemo", 6, 3, main->Timer3, [this] { main->Timer3_Timer(); }},
    };
    signInUser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QLabel* panel = main->Panel(c.panel);
        QTimer* timer = c.timer;
        // Nothing to remind of after the sign-in.
        EXPECT_TRUE(panel->isHidden());
        EXPECT_FALSE(timer->isActive());

        item(c.item)->trigger();
        FrmPersonalList* list = shown(QLatin1String(c.window));
        ASSERT_NE(list, nullptr);

        // Added with its reminder on: the icon shows and blinks.
        ASSERT_TRUE(withEntry([&] { list->CmdAddnew->click(); }, [&](FrmPersonalDtl* w) {
            typeInto(w, QStringLiteral("pay the rent"));
            w->ChkIsAlarm->setChecked(true);
            w->CmdOk->click();
        }));
        EXPECT_EQ(listed(*list), QStringList{QStringLiteral("pay the rent")});
        EXPECT_FALSE(panel->isHidden());
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(main->PanelIcon(c.panel), c.firstIcon);
        c.tick();
        // One tick moves the icon one step: for the plan from 1 to 2, for the memo from 3 to 4.
        EXPECT_EQ(main->PanelIcon(c.panel), c.firstIcon + 1);

        // Marked done: it stops.
        ASSERT_TRUE(withEntry([&] { list->CmdEdit->click(); }, [&](FrmPersonalDtl* w) {
            EXPECT_TRUE(w->ChkIsAlarm->isChecked());
            w->ChkIsOK->setChecked(true);
            w->CmdOk->click();
        }));
        // A done entry drops out of the list, and with no live reminder left the panel hides and
        // the timer stops.
        EXPECT_TRUE(listed(*list).isEmpty());
        EXPECT_TRUE(panel->isHidden());
        EXPECT_FALSE(timer->isActive());

        // Another one, then deleted: it stops again.
        ASSERT_TRUE(withEntry([&] { list->CmdAddnew->click(); }, [&](FrmPersonalDtl* w) {
            typeInto(w, QStringLiteral("renew the passport"));
            w->ChkIsAlarm->setChecked(true);
            w->CmdOk->click();
        }));
        EXPECT_FALSE(panel->isHidden());
        EXPECT_TRUE(timer->isActive());
        // The delete question comes up as a box and is accepted, since the row goes; it is
        // recorded in boxes and checked at the end.
        list->CmdDelete->click();
        EXPECT_TRUE(listed(*list).isEmpty());
        EXPECT_TRUE(panel->isHidden());
        EXPECT_FALSE(timer->isActive());
        // Deleting marks the row with RecStatus D rather than removing it, and the one done row is
        // the entry marked done above.
        EXPECT_EQ(count(c.kind, QStringLiteral("RecStatus='D'")), 1);
        EXPECT_EQ(count(c.kind, QStringLiteral("PIsOK='Y'")), 1);
    }
    // The success boxes and the delete questions, and nothing else.
    for (const ShownBox& box : boxes.boxes)
        EXPECT_TRUE(box.text == QStringLiteral("保存成功！") || box.text == QStringLiteral("确定要删除吗?"))
            << box.text.toStdString();
}
