#pragma once
// The totals per item over a date range (账户收支信息): every live income or
// expense item with what the range holds of it, on one account or over all
// the user's accounts, a total row and a chart of each item's share. A
// double-click on an item opens a record list of its own, preset to that
// item, the same account choice and the same dates.
#include "ledger/RefreshLoop.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <optional>

class QChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QPieSeries;
class QPushButton;

namespace pellory {

class FlexGrid;
class FrmSUM;
class ItemTotals;

class FrmEnOut : public QWidget {
    Q_OBJECT
public:
    explicit FrmEnOut(QWidget* parent = nullptr);

    // Grid columns.
    enum Column { ColCode = 1, ColName = 2, ColAmount = 3 };

    QGroupBox* FraQuery;
    QLabel* LblAccount;
    QCheckBox* ChkACT;
    QComboBox* CboActName;
    QListWidget* LstActName;   // the account ids, in the order of CboActName
    QLabel* LblClass;
    QComboBox* CboClass;
    QListWidget* LstClass;     // "80" and "90"
    QLabel* LblDate;
    QDateEdit* DTB;
    QLabel* LblDateTo;
    QDateEdit* DTE;
    FlexGrid* GrdData;
    QChartView* MSChart;
    QPushButton* CmdOk;
    QPushButton* CmdExit;

    // Places the window, fills the lists and works the totals out: the
    // income items of the first account from the first of the month to today.
    void Form_Load();
    // Works the totals out again for the filters as they stand.
    void CmdOk_Click();
    // Opens a record list of the current item row; nullptr on the total row.
    FrmSUM* GrdData_DblClick();
    // The chart's slice of that number (from 1) was chosen.
    void MSChart_SeriesSelected(int series);
    void CmdExit_Click();

    // The slices in grid order; nullptr before the first drawing.
    QPieSeries* ChartSeries() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshOnce();
    void FillItemTotals(const QString& accountId, bool income, const QDate& begin, const QDate& end, bool byAccount);
    void setHeads();

    ItemTotals* totals_;
    ledger::RefreshLoop refresh_;
};

} // namespace pellory
