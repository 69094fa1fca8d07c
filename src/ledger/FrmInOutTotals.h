#pragma once
// The month totals of one account: for a chosen account and month, every
// live income item (账户收入信息) or expense item (账户支出信息) with what the
// month holds of it on that account, a total row, and a chart of each item's
// share. A double-click on an item opens its records (FrmDetail), where they
// are added, edited and deleted; the totals are worked out again when that
// list closes. The income and expense windows are this one class, each
// opening a window of its own.
#include "ledger/InExWriter.h"
#include "ledger/ItemTotals.h"

#include <QStringList>
#include <QWidget>

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPieSeries;
class QPushButton;

namespace pellory {

class FlexGrid;

class FrmInOutTotals : public QWidget {
    Q_OBJECT
public:
    // Entry lists the income items (FrmEntry), Out the expense items (FrmOUT).
    explicit FrmInOutTotals(RecordKind kind, QWidget* parent = nullptr);

    RecordKind Kind() const { return kind_; }

    // Grid columns.
    enum Column { ColCode = ItemTotals::ColCode, ColName = ItemTotals::ColName, ColAmount = ItemTotals::ColAmount };

    QLabel* LblAccount;
    QComboBox* CboActName;
    // The account ids, in the order of the names in CboActName (never shown).
    QListWidget* LstActName;
    QLabel* LblMonth;
    QDateEdit* DTPicker;
    FlexGrid* GrdData;
    QChartView* MSChart;
    QPushButton* CmdOk;
    QPushButton* CmdExit;

    // Sizes and places the window, fills the accounts and the items, then
    // works the totals out.
    void Form_Load();
    // Works the totals of the chosen account and month out again.
    void CmdOk_Click();
    // Opens the records of the current item row; the totals follow after.
    void GrdData_DblClick();
    // The chart's slice of that number (from 1) was chosen: its grid row
    // becomes the current, selected row.
    void MSChart_SeriesSelected(int series);
    void CmdExit_Click();

    // The slices of the chart, one per item row in grid order; nullptr
    // before the first drawing.
    QPieSeries* ChartSeries() const { return totals_->Series(); }

    // The item codes an account of that type does not list.
    QStringList ExcludedItems(const QString& accountType) const;
    // The item group the window lists ("80" or "90").
    QString ItemGroup() const;

private:
    void FillItemTotals(const QString& month, const QString& accountId);
    void setHeads(bool atLoad);
    QString selectedAccountId() const;

    RecordKind kind_;
    ItemTotals* totals_;
    bool refreshing_ = false;
};

} // namespace pellory
