// The ledger's windows worked from the keyboard and read by a screen reader:
// a list's cursor moves at once (its hidden key column is never current),
// Enter on a row opens what a double-click opens, and every box carries the
// text of the label beside it as its name.
#include "ledger/FrmAccount.h"
#include "ledger/FrmAccountInfo.h"
#include "ledger/FrmAnalysis.h"
#include "ledger/FrmEnOut.h"
#include "ledger/FrmInOutTotals.h"
#include "ledger/FrmInfo.h"
#include "ledger/FrmRestore.h"
#include "ledger/FrmSUM.h"
#include "ledger/FrmWizardInOut.h"
#include "ledger/ModFunction.h"
#include "platform/Accessible.h"
#include "support/KeyTyping.h"
#include "support/NamedBoxes.h"
#include "test_detail_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include <functional>
#include <memory>

namespace pellory::test {
namespace {

class KeyboardTest : public LedgerWindowTest {
public:
    using LedgerWindowTest::detail;

protected:
    void SetUp() override
    {
        LedgerWindowTest::SetUp();
        add(9001, 5, kFarm, QDate(2024, 1, 2));
        add(9001, 7, kFarm, QDate(2024, 1, 3));
        add(9001, 9, kFarm, QDate(2024, 1, 4));
    }
};

// What a keyboard user meets in one list window.
struct GridCase {
    const char* window;
    std::function<std::unique_ptr<QWidget>(KeyboardTest&)> open;
    // The modal window Enter opens, closed again by the test; nullptr when
    // Enter acts inside the window itself.
    const char* opens;
    // For windows that act inside themselves: what the action left behind.
    std::function<void(QWidget&)> check;
};

TEST_F(KeyboardTest, ListsMoveAtOnceAndEnterOpensTheCurrentRow)
{
    const GridCase cases[] = {
        {"record list",
         [](KeyboardTest& t) -> std::unique_ptr<QWidget> { return t.detail("OUT", 9001, kFarm); },
         "FrmEODtl", nullptr},
        {"month totals",
         [](KeyboardTest&) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<FrmInOutTotals>(RecordKind::Out);
             w->Form_Load();
             w->CboActName->setCurrentIndex(w->CboActName->findText(QStringLiteral("农行")));
             w->DTPicker->setDate(kDay);
             return w;
         },
         "FrmDetail", nullptr},
        {"account list",
         [](KeyboardTest&) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<FrmAccount>();
             w->Form_Load();
             return w;
         },
         "FrmAccountInfo", nullptr},
        {"code window",
         [](KeyboardTest&) -> std::unique_ptr<QWidget> {
             auto w = ModFunction::NewInfoWindow(QStringLiteral("10"));
             w->Form_Load();
             return w;
         },
         nullptr,
         [](QWidget& w) {
             auto& info = static_cast<FrmInfo&>(w);
             EXPECT_EQ(info.TxtInfo->text(), Trim(info.GrdData->TextMatrix(info.GrdData->Row(), 3)));
             EXPECT_TRUE(info.CmdSave->isEnabled());
         }},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.window);
        const std::unique_ptr<QWidget> w = c.open(*this);
        auto* grid = w->findChild<FlexGrid*>(QStringLiteral("GrdData"));
        ASSERT_NE(grid, nullptr);
        ASSERT_GE(grid->Rows(), 3) << "the fixture lists at least two rows";
        // Lists open on their first row; the month totals on their total row.
        const int first = grid->Row();
        ASSERT_TRUE(first == 1 || first == grid->Rows() - 1) << first;
        ASSERT_TRUE(grid->currentIndex().isValid());
        EXPECT_FALSE(grid->isColumnHidden(grid->currentIndex().column()));

        const int moved = first == 1 ? 2 : first - 1;
        pressKey(grid, first == 1 ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(grid->Row(), moved);
        EXPECT_TRUE(grid->IsRowSelected(moved));

        ModalSteps script;
        if (c.opens)
            script.then(c.opens, [](QWidget* modal) { modal->close(); });
        pressKey(grid, Qt::Key_Return);
        if (c.check)
            c.check(*w);
        EXPECT_TRUE(script.done());
    }
}

TEST_F(KeyboardTest, EveryBoxIsNamedByItsLabel)
{
    const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> windows[] = {
        {"account dialog",
         [] {
             auto d = std::make_unique<FrmAccountInfo>();
             d->OpMode = QStringLiteral("New");
             d->Form_Load();
             return d;
         }},
        {"record window", [] { return std::make_unique<FrmEODtl>(); }},
        {"code window", [] { return ModFunction::NewInfoWindow(QStringLiteral("20")); }},
        {"income wizard", [] { return std::make_unique<FrmWizardInOut>(RecordKind::Entry); }},
        {"expense totals", [] { return std::make_unique<FrmInOutTotals>(RecordKind::Out); }},
        {"record list over a range", [] { return std::make_unique<FrmSUM>(); }},
        {"totals over a range", [] { return std::make_unique<FrmEnOut>(); }},
        {"analysis chart", [] { return std::make_unique<FrmAnalysis>(); }},
        {"account restore", [] { return std::make_unique<FrmRestore>(); }},
    };
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name);
        const std::unique_ptr<QWidget> w = open();
        expectBoxesNamed(*w);
    }
    // The account dialog's currency, which a screen reader read as nothing.
    FrmAccountInfo account;
    EXPECT_FALSE(account.CboBill->accessibleName().isEmpty());
}

} // namespace
} // namespace pellory::test
