// The lists that offer only their entries (account, item and target combos)
// keep their choice whatever is typed into them: a letter must not jump to
// another account. Arrow keys still choose.
#include "core/ClsMain.h"
#include "ledger/FrmEODtl.h"
#include "ledger/FrmInOutTotals.h"
#include "ledger/FrmWizardInOut.h"
#include "support/KeyTyping.h"
#include "test_detail_fixture.h"
#include "test_record_window_fixture.h"

#include <QComboBox>

namespace pellory::test {
namespace {

class ReadOnlyListsTest : public LedgerWindowTest {};

TEST_F(ReadOnlyListsTest, TypingChangesNoChoiceArrowsStillDo)
{
    FrmEODtl& record = openRecordWindow(0, "9013", "转账", "现金");
    FrmInOutTotals totals(RecordKind::Out);
    totals.Form_Load();
    FrmWizardInOut wizard(RecordKind::Out);
    wizard.Form_Load();

    const struct {
        const char* name;
        QComboBox* list;
    } lists[] = {
        {"record item", record.CboType},         {"record account", record.CboActName},
        {"record target", record.CboActNm},      {"totals account", totals.CboActName},
        {"wizard account", wizard.CboActName},   {"wizard item", wizard.CboItem},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        ASSERT_GE(l.list->count(), 2);
        // The record window locks the lists its opener chose; here they are
        // open to the keyboard as in an edit.
        l.list->setEnabled(true);
        l.list->setCurrentIndex(0);
        // The second entry's text, typed key by key and committed by an
        // input method: either would find and choose that entry.
        const QString other = l.list->itemText(1).section(u'\t', 0, 0);
        typeText(l.list, other);
        EXPECT_EQ(l.list->currentIndex(), 0) << other.toStdString();
        commitText(l.list, l.list->itemText(1));
        EXPECT_EQ(l.list->currentIndex(), 0);
        pressKey(l.list, Qt::Key_Down);
        EXPECT_EQ(l.list->currentIndex(), 1);
    }
    record.reject();
}

} // namespace
} // namespace pellory::test
