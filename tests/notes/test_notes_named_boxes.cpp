// The memo, plan and note windows read by a screen reader: each box carries
// the text of the label beside it as its name.
#include "notes/FrmPersonalDtl.h"
#include "notes/FrmPersonalList.h"
#include "support/NamedBoxes.h"
#include "test_notes_fixture.h"

namespace pellory::test {
namespace {

TEST_F(NotesTest, EveryBoxIsNamedByItsLabel)
{
    for (NoteKind kind : {NoteKind::Memo, NoteKind::Plan, NoteKind::Note}) {
        SCOPED_TRACE(static_cast<int>(kind));
        FrmPersonalDtl entry(kind);
        expectBoxesNamed(entry);
        FrmPersonalList list(kind);
        expectBoxesNamed(list);
    }
}

} // namespace
} // namespace pellory::test
