// What the note store writes reaches the row exactly as given.
#include "notes/NoteStore.h"
#include "support/HostileValues.h"
#include "support/TestEnv.h"

using namespace pellory;
using namespace pellory::test;

namespace {

class NoteStoreTest : public DbTest {};

} // namespace

// Each of the three kinds is run through both Add and Update with every hostile value, and
// SCOPED_TRACE names the table that failed.
TEST_F(NoteStoreTest, HostileTextIsStoredExactlyByAddAndUpdate)
{
    for (NoteKind kind : {NoteKind::Memo, NoteKind::Plan, NoteKind::Note}) {
        SCOPED_TRACE(NoteStore::Table(kind).toStdString());
        for (const QString& text : HostileValues()) {
            NoteFields f;
            f.date = QDate(2024, 2, 29);
            f.text = text;
            f.done = true;
            const qint64 sno = NoteStore::Add(kind, f);
            std::optional<NoteRow> row = NoteStore::Load(kind, sno);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->text, text);
            EXPECT_EQ(row->date, QStringLiteral("2024-02-29"));
            // Done is set, so kinds with flag columns read back Y; the note kind has no such
            // column and yields an empty string.
            EXPECT_EQ(row->isOK, NoteStore::HasFlags(kind) ? QStringLiteral("Y") : QString());

            // Adding the first three characters makes the updated text differ from the added one,
            // so the second Load proves Update wrote it.
            f.text = text + text.left(3);
            f.done = false;
            ASSERT_TRUE(NoteStore::Update(kind, sno, f));
            row = NoteStore::Load(kind, sno);
            EXPECT_EQ(row->text, f.text);
        }
        // Nothing else was touched: one row per value, all of them live.
        EXPECT_EQ(NoteStore::List(kind, true, QStringLiteral("2024-02"), false).RecordCount(),
                  HostileValues().size());
        // A month filter carrying a quoted clause that is always true must match no rows, which
        // holds only while the filter is not run as SQL.
        EXPECT_EQ(NoteStore::List(kind, true, QStringLiteral("2024-02' or '1'='1"), false).RecordCount(), 0);
    }
}
