#include "ledger/ItemTotals.h"

#include "core/ClsMain.h"
#include "platform/FlexGrid.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>

#include <algorithm>

namespace pellory {

namespace {

// Colours of the slices in item order, told apart at a glance.
const QColor kSliceColours[] = {
    QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b), QColor(0xe1, 0x57, 0x59), QColor(0x76, 0xb7, 0xb2),
    QColor(0x59, 0xa1, 0x4f), QColor(0xed, 0xc9, 0x48), QColor(0xb0, 0x7a, 0xa1), QColor(0xff, 0x9d, 0xa7),
    QColor(0x9c, 0x75, 0x5f), QColor(0xba, 0xb0, 0xac), QColor(0x2f, 0x4b, 0x7c), QColor(0x8c, 0xd1, 0x7d),
    QColor(0xd3, 0x72, 0x95), QColor(0x49, 0x98, 0x94), QColor(0xff, 0xbe, 0x7d),
};

} // namespace

QChartView* ItemTotals::NewChartView(const QString& title, QWidget* parent)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    chart->setTitleFont(titleFont);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setShowToolTips(true);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFocusPolicy(Qt::NoFocus);
    return view;
}

ItemTotals::ItemTotals(FlexGrid* grid, QChartView* chart, QObject* parent)
    : QObject(parent), grid_(grid), chart_(chart)
{
}

Cents ItemTotals::Fill(const AmountOf& amountOf, bool showTotal)
{
    CentSum total;
    MessagePump pump;
    for (int row = 1; row < grid_->Rows(); ++row) {
        pump.run();
        const std::optional<Cents> amount = amountOf(Trim(grid_->TextMatrix(row, ColCode)));
        if (amount) {
            grid_->setTextMatrix(row, ColAmount, PlainCents(*amount));
            total.addCents(*amount);
        } else {
            grid_->setTextMatrix(row, ColAmount, QStringLiteral("0"));
        }
    }

    const Cents sum = total.cents();
    grid_->AddItem(QString());
    const int last = grid_->Rows() - 1;
    grid_->setTextMatrix(last, ColName, QStringLiteral("合计"));
    grid_->gridModel()->setCellAlignment(last, ColName, flex::AlignCenterCenter);
    grid_->setTextMatrix(last, ColAmount, (sum >= 0 ? QStringLiteral(" ") : QString()) + PlainCents(sum));
    if (showTotal) {
        grid_->setRow(last);
        grid_->setCol(ColName);
        grid_->setHighLight(flex::HighlightAlways);
        grid_->scrollTo(grid_->model()->index(last - 1, ColName));
    }
    return sum;
}

void ItemTotals::Draw()
{
    QChart* chart = chart_->chart();
    const int items = grid_->Rows() - 2;   // the total row is not drawn
    // A refresh of the same items changes the figures only: the slices,
    // their colours and the legend stay, and take the new labels and values.
    if (series_ && series_->count() == items) {
        const QList<QPieSlice*> slices = series_->slices();
        const QList<QLegendMarker*> markers = chart->legend()->markers(series_);
        for (int row = 1; row <= items; ++row) {
            QPieSlice* slice = slices[row - 1];
            const QString amount = Trim(grid_->TextMatrix(row, ColAmount));
            slice->setLabel(Trim(grid_->TextMatrix(row, ColName)) + amount + QStringLiteral("元"));
            slice->setValue(std::max(0.0, Value::leadingNumber(amount)));
            slice->setExploded(false);
            slice->setLabelVisible(false);
            if (row - 1 < markers.size())
                markers[row - 1]->setVisible(slice->value() > 0);
        }
        return;
    }
    // The chart is drawn from the figures themselves: nothing goes through
    // the clipboard, which stays the user's.
    chart->removeAllSeries();
    series_ = new QPieSeries;
    series_->setObjectName(QStringLiteral("MSChartSeries"));
    QList<QPieSlice*> slices;
    for (int row = 1; row <= items; ++row) {
        const QString amount = Trim(grid_->TextMatrix(row, ColAmount));
        const double value = std::max(0.0, Value::leadingNumber(amount));
        slices << new QPieSlice(Trim(grid_->TextMatrix(row, ColName)) + amount + QStringLiteral("元"), value);
    }
    series_->append(slices);
    // Room around the pie for the label of a pulled-out slice, which the
    // chart otherwise cuts short at the edge of its plot area; the legend
    // below the pie leaves the plot area the chart's whole width.
    series_->setPieSize(0.45);
    // Each item keeps its colour from one drawing to the next; the legend
    // names the slices, and a slice shows its own label while pointed at or
    // chosen.
    for (int i = 0; i < slices.size(); ++i) {
        slices[i]->setBrush(kSliceColours[i % std::size(kSliceColours)]);
        slices[i]->setBorderColor(Qt::white);
        slices[i]->setLabelPosition(QPieSlice::LabelOutside);
        slices[i]->setExplodeDistanceFactor(0.08);
        slices[i]->setLabelArmLengthFactor(0.08);
    }
    connect(series_, &QPieSeries::hovered, this, [](QPieSlice* slice, bool on) {
        slice->setLabelVisible(on || slice->isExploded());
    });
    chart->addSeries(series_);
    // Items without money have no slice to show in the legend.
    const QList<QLegendMarker*> markers = chart->legend()->markers(series_);
    for (int i = 0; i < markers.size() && i < slices.size(); ++i)
        markers[i]->setVisible(slices[i]->value() > 0);
    QPieSeries* drawn = series_;
    connect(series_, &QPieSeries::clicked, this, [this, drawn](QPieSlice* slice) {
        emit SliceChosen(static_cast<int>(drawn->slices().indexOf(slice)) + 1);
    });
}

void ItemTotals::SelectItem(int series)
{
    // Only item rows have slices; the total row has none.
    if (series < 1 || series >= grid_->Rows() - 1)
        return;
    grid_->setRow(series);
    grid_->setCol(ColName);
    grid_->setHighLight(flex::HighlightAlways);
    grid_->scrollTo(grid_->model()->index(series - 1, ColName));
    if (series_) {
        const QList<QPieSlice*> slices = series_->slices();
        for (int i = 0; i < slices.size(); ++i) {
            slices[i]->setExploded(i == series - 1);
            slices[i]->setLabelVisible(i == series - 1);
        }
    }
}

} // namespace pellory
