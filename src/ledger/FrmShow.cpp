#include "ledger/FrmShow.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "ledger/AssetStore.h"
#include "ledger/LedgerMenus.h"
#include "ledger/ModFunction.h"
#include "platform/FlexGrid.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

namespace pellory {

namespace {

// The size the window opens with, in twips: the four columns and a margin.
constexpr int kWidthTwips = 8400;
constexpr int kHeightTwips = 5400;

void writeCentredHeads(FlexGrid& grid, int row, const QStringList& heads)
{
    grid.setRow(row);
    for (int i = 0; i < heads.size(); ++i) {
        grid.setCol(i + 1);
        grid.setText(heads[i]);
        grid.setCellAlignment(flex::AlignCenterCenter);
    }
}

} // namespace

FrmShow::FrmShow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmShow"));
    setWindowTitle(QStringLiteral("个人资产列表"));
    GrdData = Named(new FlexGrid(this), "GrdData", "列表显示此时个人资产的统计！");
    GrdData->verticalHeader()->setDefaultSectionSize(GrdData->fontMetrics().height() + 8);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GrdData);
    resize(twips::toPixels(kWidthTwips), twips::toPixels(kHeightTwips));
    // A click anywhere on a row shows that whole row chosen.
    connect(GrdData, &QAbstractItemView::clicked, this, [this] { GrdData->setHighLight(flex::HighlightAlways); });
}

void FrmShow::Form_Load()
{
    if (loaded_)
        return;
    loaded_ = true;
    MainCls().FormAnimB4(this);
    FlexGrid& grid = *GrdData;
    const QString login = MainCls().PubLoginID();

    MainCls().SetGridColWidth(grid, {3500, 2000, 1800});
    MainCls().SetGridHead(grid, {QStringLiteral("账户类别"), QStringLiteral("金额(元)"), QStringLiteral("币种")});

    Recordset balances = AssetStore::Balances(login);
    if (balances.RecordCount() > 0)
        MainCls().SetFillGridRec(grid, balances);

    // One line with each currency's total, shown as one cell across the
    // three columns.
    grid.AddItem(QString());
    totalRow_ = grid.Rows() - 1;
    const QString total = QStringLiteral("合计： ") + MainCls().GetMultiRowInOneRow(AssetStore::Totals(login));
    for (int c = ColName; c <= ColCurrency; ++c)
        grid.setTextMatrix(totalRow_, c, total);
    grid.setMergeCells(flex::MergeRestrictRows);
    grid.setMergeRow(totalRow_, true);

    // An empty row, then the headings of the loans.
    grid.AddItem(QString());
    grid.AddItem(QString());
    loanHeadRow_ = grid.Rows() - 1;
    writeCentredHeads(grid, loanHeadRow_, {QStringLiteral("债权/债务"), QStringLiteral("金额(元)"), QStringLiteral("币种")});

    Recordset loans = AssetStore::OpenLoans(login);
    if (loans.RecordCount() > 0)
        MainCls().SetFillGridRecAppend(grid, loans);
    else {
        grid.setRow(loanHeadRow_);
        grid.setCol(ColName);
    }
    grid.setHighLight(flex::HighlightAlways);
}

void FrmShow::showEvent(QShowEvent* event)
{
    Form_Load();
    QDialog::showEvent(event);
    // The window grows in once it is on the screen, so that its steps are
    // seen; grown in from inside the show it would appear at its full size.
    QTimer::singleShot(0, this, [this] { ModFunction::GrowInOnce(this, grown_); });
}

void ShowAssetOverview(QWidget* parent)
{
    FrmShow window(parent ? parent : QApplication::activeWindow());
    window.Form_Load();
    window.exec();
}

} // namespace pellory
