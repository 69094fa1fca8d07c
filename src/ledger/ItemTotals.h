#pragma once
// What the statistics windows share for their per-item totals: a grid whose
// rows are the items of a group (hidden code, name, amount), each item's
// amount written as a plain number, a total row "合计", and a pie chart of
// each item's share that follows the grid. The month totals of one account
// and the totals over a date range differ only in where an item's amount
// comes from and in what they do with the rows; both drive this one class.
#include "platform/Amount.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QChartView;
class QPieSeries;
class QWidget;

namespace pellory {

class FlexGrid;

class ItemTotals : public QObject {
    Q_OBJECT
public:
    // Grid columns of an item row.
    enum Column { ColCode = 1, ColName = 2, ColAmount = 3 };

    // The chart view that shows the shares, titled, for a window to own.
    static QChartView* NewChartView(const QString& title, QWidget* parent);

    ItemTotals(FlexGrid* grid, QChartView* chart, QObject* parent = nullptr);

    // An item's amount in whole cents by its code; nullopt when there is
    // none to show.
    using AmountOf = std::function<std::optional<Cents>(const QString& code)>;
    // Writes the amount of every item row as a plain number (nullopt shows
    // "0"), then adds the total row: "合计" and the total, added in cents,
    // with one leading blank when it is not negative. With showTotal the
    // total row becomes the current, selected row. Returns the total.
    Cents Fill(const AmountOf& amountOf, bool showTotal);

    // Draws one slice per item row (the total row is not drawn), labelled
    // name + amount + "元". A drawing of as many items as the last one
    // keeps its slices and gives them the new figures.
    void Draw();
    // The slice of that number (from 1) was chosen: its grid row becomes the
    // current, selected row and the slice stands out.
    void SelectItem(int series);

    // The slices in grid order; nullptr before the first drawing.
    QPieSeries* Series() const { return series_; }

signals:
    // A slice was clicked, with its number (from 1).
    void SliceChosen(int series);

private:
    FlexGrid* grid_;
    QChartView* chart_;
    QPieSeries* series_ = nullptr;
};

} // namespace pellory
