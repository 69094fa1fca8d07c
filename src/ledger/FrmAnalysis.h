#pragma once
// The monthly analysis chart (账户收支形势分析): month by month, from a chosen
// number of months back up to the current month, the total income, the total
// expense or one item, on one account or on all of the user's accounts, as
// bars or a line, flat or with depth. The chart is drawn as the window opens,
// on OK and when the account box is ticked or cleared; the other choices wait
// for OK. The chart can be saved as a bitmap, which also goes to the
// clipboard.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

class QChartView;
class QBarCategoryAxis;
class QCheckBox;
class QValueAxis;
class QComboBox;
class QLabel;
class QListWidget;
class QMdiArea;
class QPushButton;

namespace pellory {

// The save dialog of the chart picture: what it offers, and the name chosen
// the last time it was shown. The dialog itself comes from the file dialog
// service.
class ChartFileDialog : public QObject {
public:
    using QObject::QObject;
    QStringList Filters;
    QString DefaultExt;
    QString FileName;
    // Shows the dialog; false on Cancel (FileName is then "").
    bool ShowSave(QWidget* owner);
};

class FrmAnalysis : public QWidget {
    Q_OBJECT
public:
    explicit FrmAnalysis(QWidget* parent = nullptr);

    // Chart type codes as the chart names them, and the code each entry of
    // CboChartType gives.
    enum ChartTypeCode { Bars3D = 0, Bars = 1, Line3D = 2, Line = 3 };
    static int ChartTypeOfEntry(int index);

    QLabel* LblActName;
    QCheckBox* ChkACT;
    QComboBox* CboActName;
    QListWidget* LstActName;   // account ids, in the order of CboActName
    QLabel* LblClass;
    QComboBox* CboClass;
    QListWidget* LstClass;     // "80", "90", then item codes, in the order of CboClass
    QLabel* LblTime;
    QComboBox* CboTime;
    QLabel* LblMonths;
    QLabel* LblChartType;
    QComboBox* CboChartType;
    QChartView* MSChart;
    ChartFileDialog* dlgChart;
    QPushButton* CmdOk;
    QPushButton* CmdCapture;
    QPushButton* CmdExit;

    // Places the window, fills the lists, and draws the first chart.
    void Form_Load();
    // Draws the chart from the current choices.
    void CmdOk_Click();
    // Saves the chart as a bitmap under a name the user chooses.
    void CmdCapture_Click();
    void CmdExit_Click();

    // What the chart shows: its type code, its month labels and their values,
    // in order.
    int ChartType() const { return chartType_; }
    QStringList ChartLabels() const;
    QList<double> ChartValues() const;

private:
    void iniMsChart();
    void draw();
    void paintBackdrop();

    int chartType_ = Bars;
    bool deep_ = false;
    QBarCategoryAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    bool drawing_ = false;
};

// Shows the one analysis window (loading it when it is not open), as a child
// of area when one is given, and brings it to the front.
FrmAnalysis* ShowAnalysis(QMdiArea* area = nullptr);

} // namespace pellory
