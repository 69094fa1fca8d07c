// A list that failed to load closes; the next opening opens a new list
// instead of bringing back the one that is going.
#include "test_notes_fixture.h"

#include <QPointer>

namespace pellory::test {
namespace {

using ReopeningTest = NotesTest;

TEST_F(ReopeningTest, TheNextOpeningAfterAFailedLoadShowsANewList)
{
    const QString table = NoteStore::Table(NoteKind::Memo);
    env->exec(QStringLiteral("alter table %1 rename to away").arg(table));
    EXPECT_ANY_THROW(notes::ShowList(*main, NoteKind::Memo));
    env->exec(QStringLiteral("alter table away rename to %1").arg(table));

    QPointer<FrmPersonalList> list = notes::ShowList(*main, NoteKind::Memo);
    flushDeletes();
    ASSERT_TRUE(list);
    EXPECT_FALSE(placedWidget(list)->isHidden());
    EXPECT_TRUE(list->IsLoaded());
    EXPECT_EQ(notes::ShowList(*main, NoteKind::Memo), list.data());
}

} // namespace
} // namespace pellory::test
