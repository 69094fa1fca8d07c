// The road of one request with the real windows: the month expense window,
// a double-click on an item, the record list, add, the record window, saved,
// and both lists and the balance follow.
#include "ledger/FrmInOutTotals.h"
#include "ledger/LedgerMenus.h"
#include "test_detail_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPieSeries>
#include <QPushButton>

namespace pellory::test {
namespace {

// A user's double-click on a grid cell: press, release, double-click, release.
void doubleClick(FlexGrid* grid, int row, int col)
{
    // Grid row r is taken at model row r - 1, and the event goes to the viewport at the centre of
    // that cell.
    const QPoint at = grid->visualRect(grid->model()->index(row - 1, col)).center();
    const QPoint global = grid->viewport()->mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
        // Presses and the double-click carry the left button as held; releases carry none, as in a
        // real click sequence.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &event);
    }
}

class RoadTest : public LedgerWindowTest {};

TEST_F(RoadTest, RecordingAnExpenseFromTheMonthWindow)
{
    // One earlier January record of 10 on 农行, so the list opens with one row and the item shows
    // 10.
    const qint32 earlier = add(9001, 10, kFarm, QDate(2024, 1, 5));
    QMdiArea area;
    area.resize(1100, 750);
    area.show();
    FrmInOutTotals* out = ledger::ShowPayOUT(&area);
    out->CboActName->setCurrentIndex(out->CboActName->findText("农行"));
    out->DTPicker->setDate(kDay);
    int row = 1;
    // Finds the 9001 row by its hidden code; it must exist and start at 10.
    while (row < out->GrdData->Rows() && out->GrdData->TextMatrix(row, FrmInOutTotals::ColCode) != "9001")
        ++row;
    ASSERT_LT(row, out->GrdData->Rows());
    ASSERT_EQ(out->GrdData->TextMatrix(row, FrmInOutTotals::ColAmount), "10");
    const auto before = balances();

    // Each step runs when the named modal window is active, in this order: the list, the record
    // window its add button opens, then the same list again after the save.
    ModalSteps road;
    road.then("FrmDetail", [&](QWidget* modal) {
            auto& list = static_cast<FrmDetail&>(*modal);
            EXPECT_EQ(list.DetailKind, "OUT");
            EXPECT_EQ(list.DetailClass, "9001");
            EXPECT_EQ(list.DetailActID, QString::number(kFarm));
            EXPECT_EQ(list.DetailAct, "农行");
            EXPECT_EQ(list.DetailMonth, kMonth);
            EXPECT_EQ(list.DetailTitle, "餐饮");
            EXPECT_EQ(listedIds(list), QList<qint32>{earlier});
            list.CmdAddnew->click();
        })
        .then("FrmEODtl", [](QWidget* modal) {
            auto& record = static_cast<FrmEODtl&>(*modal);
            EXPECT_EQ(record.EditMode, 0);
            EXPECT_EQ(record.CboType->currentText(), "餐饮");
            EXPECT_EQ(record.CboActName->currentText(), "农行");
            record.TxtMsum->setText("30");
            record.TxtRemark->setText("午饭");
            record.DTPicker->setDate(QDate(2024, 1, 20));
            record.CmdOk->click();
        })
        .then("FrmDetail", [&](QWidget* modal) {
            auto& list = static_cast<FrmDetail&>(*modal);
            // The list has reloaded itself while it is still open.
            EXPECT_EQ(list.GrdData->Rows(), 3);
            // 10 from the earlier record plus the 30 just saved gives 40.
            EXPECT_NEAR(listedSum(list), 40, 1e-9);
            EXPECT_EQ(list.GrdData->TextMatrix(2, FrmDetail::ColRemark), "午饭");
            list.CmdExit->click();
        });
    // The double-click starts the whole chain and returns only after the list is closed.
    doubleClick(out->GrdData, row, FrmInOutTotals::ColName);

    EXPECT_TRUE(road.done());
    QStringList texts;
    for (const ShownBox& b : boxes.boxes)
        texts << b.text;
    EXPECT_EQ(texts, QStringList{"保存成功！"});
    // Only 农行's balance moves, down by the 30 spent.
    EXPECT_EQ(deltasSince(before), (Deltas{{kFarm, -30}}));
    // The month window worked its totals out again when the list closed.
    EXPECT_EQ(out->GrdData->TextMatrix(row, FrmInOutTotals::ColAmount), "40");
    // The total row's amount carries a leading space (" 40") where item rows show "40".
    EXPECT_EQ(out->GrdData->TextMatrix(out->GrdData->Rows() - 1, FrmInOutTotals::ColAmount), " 40");
    // Slices follow item rows, so slice row - 1 belongs to grid row row.
    EXPECT_DOUBLE_EQ(out->ChartSeries()->slices().at(row - 1)->value(), 40);
}

} // namespace
} // namespace pellory::test
