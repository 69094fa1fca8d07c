// The main window's plan and memo reminder panels, counted from the notes.
#include "test_notes_fixture.h"

using namespace pellory;
using namespace pellory::test;

namespace {

// Checks the main window's two reminder panels, panel 5 for plans and panel 6 for memos, which
// PicActive and ImgActive compute from the notes tables. A panel shows with its tip and first
// icon, and its timer starts, when a row is not done, is alarmed and is not marked 'D'. Each timer
// tick then swaps between two icons. A failing query is reported in a message box and leaves the
// timer stopped.
class NoteReminderTest : public NotesTest {};

} // namespace

TEST_F(NoteReminderTest, ReminderPanelsFollowOpenAlarmedRowsOfAnyUser)
{
    const struct {
        const char* row;  // PIsOK, PisAlarm, RecStatus
        bool reminds;
    } cases[] = {
        {"'N','Y',Null", true},  {"'N','Y',''", true},   {"'Y','Y',Null", false},
        {"'N','N',Null", false}, {"'N','Y','D'", false}, {"'Y','N','D'", false},
    };
    struct Panel {
        const char* table;
        int index;
        int firstIcon;
        QTimer* timer;
        std::function<void()> check;
        std::function<void()> tick;
        QString tip;
    } panels[] = {
        {"PPLAN", 5, 1, main->Timer2, [&] { main->PicActive(); }, [&] { main->Timer2_Timer(); },
         QStringLiteral("您的个人计划提醒您有记录请您留意!")},
        {"PMEMO", 6, 3, main->Timer3, [&] { main->ImgActive(); }, [&] { main->Timer3_Timer(); },
         QStringLiteral("您的备忘录提醒您有记录请您留意!")},
    };
    for (const Panel& p : panels) {
        // Nothing is shown before the first check.
        EXPECT_TRUE(main->Panel(p.index)->toolTip().isEmpty());
        EXPECT_EQ(main->PanelIcon(p.index), 0);
        EXPECT_FALSE(p.timer->isActive());
        for (const auto& c : cases) {
            // Each case starts from an empty table holding one row, so the panel reflects that row
            // alone; rows carry no user, and any user's row counts.
            env->exec(QStringLiteral("delete from %1").arg(QLatin1String(p.table)));
            env->exec(QStringLiteral("insert into %1 (PlanDate,PRemark,PIsOK,PisAlarm,RecStatus) values ('2024-01-01','x',%2)")
                          .arg(QLatin1String(p.table), QLatin1String(c.row)));
            p.check();
            const std::string what = std::string(p.table) + " " + c.row;
            EXPECT_EQ(main->Panel(p.index)->isVisible(), c.reminds) << what;
            EXPECT_EQ(p.timer->isActive(), c.reminds) << what;
            EXPECT_EQ(main->Panel(p.index)->toolTip(), c.reminds ? p.tip : QString()) << what;
            if (c.reminds) {
                EXPECT_EQ(main->PanelIcon(p.index), p.firstIcon) << what;
                ASSERT_FALSE(main->Panel(p.index)->pixmap().isNull());
                // The icons alternate from the first one, so plans step 2, 1, 2 and memos 4, 3, 4
                // over three ticks.
                const std::vector<int> frames = {p.firstIcon + 1, p.firstIcon, p.firstIcon + 1};
                for (int expected : frames) {
                    p.tick();
                    EXPECT_EQ(main->PanelIcon(p.index), expected) << what;
                }
            }
        }
    }
    EXPECT_EQ(main->Timer2->interval(), 300);
    EXPECT_EQ(main->Timer3->interval(), 400);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(NoteReminderTest, AFailingReminderQueryIsReportedAndTheProgramGoesOn)
{
    // Dropping the memo table makes the memo query fail; the reported error names the table, and
    // the timer stays off.
    env->exec(QStringLiteral("drop table PMEMO"));
    main->ImgActive();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("PMEMO"), Qt::CaseInsensitive)) << boxes.lastText().toStdString();
    EXPECT_FALSE(main->Timer3->isActive());
}
