/*
 * Builds the analysis window's choice boxes, chart view and buttons, fills the choices in
 * Form_Load, and draws a chart of monthly sums from them. The account and item combos each pair
 * with a hidden list of keys in the same order. draw reads the chosen keys, asks AnalysisStore for
 * the sums of the chosen months, and rebuilds the single series on two axes that last across
 * drawings; it then repaints the plot backdrop for a flat or a deep type. deep_ and a
 * plotAreaChanged connection keep the deep backdrop in proportion as the plot resizes, and
 * drawing_ blocks a nested redraw. CmdCapture_Click copies the chart to the clipboard and writes
 * it as a bitmap, whole or not at all; ShowAnalysis keeps one shared window.
 */
#include "ledger/FrmAnalysis.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "ledger/AccountStore.h"
#include "ledger/AnalysisStore.h"
#include "ledger/CodeStore.h"
#include "ledger/LedgerMenus.h"
#include "platform/Accessible.h"
#include "platform/Application.h"
#include "platform/FileDialogService.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/Value.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QLinearGradient>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pellory {

namespace {

// The chart's fixed colours: the plot's backdrop, and of the charts with
// depth the wall behind the plot and the base it stands on.
const QColor kBackdrop(100, 255, 200);
const QColor kWall(255, 255, 200);
const QColor kBase(0, 0, 255);
// The base's height, which paintBackdrop converts to pixels and caps at a quarter of the plot.
constexpr int kBaseHeightTwips = 200;
// The one series.
const QColor kSeries(0x2f, 0x5f, 0xb3);

// The entries of CboChartType and the chart type each stands for.
struct ChartEntry {
    const char* text;
    int code;
};
// The order here sets CboChartType's entries, and ChartTypeOfEntry maps an index to the code
// beside it, so entry and code differ: entry 0 gives Bars, code 1.
constexpr ChartEntry kChartEntries[] = {
    {"平面柱状图", FrmAnalysis::Bars},
    {"平面线状图", FrmAnalysis::Line},
    {"3D柱状图", FrmAnalysis::Bars3D},
    {"3D线状图", FrmAnalysis::Line3D},
};

// The size the window opens with, in twips.
constexpr int kWidthTwips = 12000;
constexpr int kHeightTwips = 8000;

// The error numbers the box shows for a cancelled dialog, and for a file that
// cannot be written.
constexpr int kErrCancel = 32755;
constexpr int kErrFileAccess = 75;

// Puts the number and the description into one exclamation box titled with the application title;
// it serves both a cancelled save and a failed write.
void reportError(int number, const QString& description)
{
    MsgBox(QStringLiteral("请联系程序开发员，错误信息:") + u'\n' + QStringLiteral("ErrNumber: ") + QString::number(number)
               + u'\n' + QStringLiteral("ErrDescription:") + description,
           mb::Exclamation, appTitle());
}

// A shading across a bar or along a line that gives it depth: light on the
// side facing the viewer, darker towards the back.
QBrush depthBrush(Qt::Orientation across)
{
    // Horizontal runs the shading left to right across a bar, vertical runs it top to bottom;
    // ObjectBoundingMode makes 0 to 1 span each shape's own box, so every bar gets the full
    // shading whatever its size.
    QLinearGradient g(0, 0, across == Qt::Horizontal ? 1 : 0, across == Qt::Horizontal ? 0 : 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, kSeries.lighter(170));
    g.setColorAt(0.45, kSeries);
    g.setColorAt(1, kSeries.darker(190));
    return QBrush(g);
}

// Ties the label to the box and returns the box, so the pairing can be written inline where the
// box is assigned.
template <class W>
W* withLabel(W* box, QLabel* label)
{
    LabelBox(label, box);
    return box;
}

} // namespace

bool ChartFileDialog::ShowSave(QWidget* owner)
{
    // The last FileName seeds the dialog; a cancel leaves it empty, so the next showing starts
    // with no name.
    FileName = fileDialogService().saveFile(owner, QStringLiteral("另存为"), FileName, Filters, DefaultExt);
    return !FileName.isEmpty();
}

int FrmAnalysis::ChartTypeOfEntry(int index)
{
    // An index outside the table, such as the -1 of an empty combo, falls back to flat bars.
    if (index < 0 || index >= static_cast<int>(std::size(kChartEntries)))
        return Bars;
    return kChartEntries[index].code;
}

FrmAnalysis::FrmAnalysis(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmAnalysis"));
    setWindowTitle(QStringLiteral("账户收支形势分析"));

    const char* accountTip = "选择您需要分析的账户的名称，把方框中的勾去掉即表示选择全部账户！";
    ChkACT = Named(new QCheckBox(this), "ChkACT", accountTip);
    ChkACT->setAccessibleName(QStringLiteral("账户名称"));
    // Ticked, the chart shows the chosen account; the tip tells how to reach
    // all accounts.
    ChkACT->setChecked(true);
    LblActName = Named(new QLabel(QStringLiteral("账户名称"), this), "LblActName");
    CboActName = withLabel(Named(new QComboBox(this), "CboActName", accountTip), LblActName);
    CboActName->setMinimumContentsLength(10);
    LstActName = Named(new QListWidget(this), "LstActName");
    // The hidden lists hold keys only; SelectedKey reads them at the combo's index.
    LstActName->hide();
    LblClass = Named(new QLabel(QStringLiteral("收支项目"), this), "LblClass");
    CboClass = withLabel(Named(new QComboBox(this), "CboClass", "您可以选择需要分析的收支项目"), LblClass);
    CboClass->setMinimumContentsLength(10);
    LstClass = Named(new QListWidget(this), "LstClass");
    LstClass->hide();
    LblTime = Named(new QLabel(QStringLiteral("时间段"), this), "LblTime");
    CboTime = withLabel(Named(new QComboBox(this), "CboTime", "选择需要分析多长的时间段！"), LblTime);
    LblMonths = Named(new QLabel(QStringLiteral("个月"), this), "LblMonths");
    LblChartType = Named(new QLabel(QStringLiteral("显示类型"), this), "LblChartType");
    CboChartType = withLabel(
        Named(new QComboBox(this), "CboChartType", "您可以选择以什么样的类型的图来显示分析结果！"), LblChartType);

    auto* chart = new QChart;
    // Without animation, a picture grabbed right after a redraw shows the finished chart.
    chart->setAnimationOptions(QChart::NoAnimation);
    MSChart = Named(new QChartView(chart, this), "MSChart", "显示数据分析的结果！");
    MSChart->setRenderHint(QPainter::Antialiasing);
    MSChart->setFocusPolicy(Qt::NoFocus);
    // Parented to the window, so the last chosen file name lasts as long as the window does.
    dlgChart = new ChartFileDialog(this);
    dlgChart->setObjectName(QStringLiteral("dlgChart"));

    CmdOk = Named(new QPushButton(QStringLiteral("确定(&O)"), this), "CmdOk");
    CmdCapture = Named(new QPushButton(QStringLiteral("保存图片(&S)"), this), "CmdCapture");
    CmdExit = Named(new QPushButton(QStringLiteral("退出(&X)"), this), "CmdExit");
    for (QPushButton* b : {CmdOk, CmdCapture, CmdExit})
        b->setAutoDefault(true);

    auto* choices = new QHBoxLayout;
    choices->addWidget(ChkACT);
    choices->addWidget(LblActName);
    choices->addWidget(CboActName, 1);
    choices->addSpacing(12);
    choices->addWidget(LblClass);
    choices->addWidget(CboClass, 1);
    auto* view = new QHBoxLayout;
    view->addWidget(LblTime);
    view->addWidget(CboTime);
    view->addWidget(LblMonths);
    view->addSpacing(12);
    view->addWidget(LblChartType);
    view->addWidget(CboChartType);
    view->addStretch(1);
    view->addWidget(CmdOk);
    view->addWidget(CmdCapture);
    view->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(view);
    layout->addWidget(MSChart, 1);
    setTabOrder(ChkACT, CboActName);
    setTabOrder(CboActName, CboClass);
    setTabOrder(CboClass, CboTime);
    setTabOrder(CboTime, CboChartType);
    setTabOrder(CboChartType, CmdOk);
    setTabOrder(CmdOk, CmdCapture);
    setTabOrder(CmdCapture, CmdExit);

    // Only OK and the account box redraw; the lists take effect at the next OK.
    connect(CmdOk, &QPushButton::clicked, this, [this] { guarded([this] { CmdOk_Click(); }); });
    connect(ChkACT, &QCheckBox::toggled, this, [this] { guarded([this] { draw(); }); });
    connect(CmdCapture, &QPushButton::clicked, this, [this] { guarded([this] { CmdCapture_Click(); }); });
    connect(CmdExit, &QPushButton::clicked, this, &FrmAnalysis::CmdExit_Click);
}

void FrmAnalysis::Form_Load()
{
    ledger::PlaceWindow(this, kWidthTwips, kHeightTwips);
    // Places the window in twips, then fills the account pair with the login's live accounts.
    ledger::FillKeyedLists(*CboActName, *LstActName, AccountStore::LiveOf(MainCls().PubLoginID()));

    CboClass->clear();
    LstClass->clear();
    // The two totals come first, keyed by AnalysisStore's total codes, so index 0, the default, is
    // total income.
    CboClass->addItem(QStringLiteral("总收入"));
    LstClass->addItem(QString::fromUtf16(AnalysisStore::kIncomeTotal));
    CboClass->addItem(QStringLiteral("总支出"));
    LstClass->addItem(QString::fromUtf16(AnalysisStore::kExpenseTotal));
    const Recordset items = CodeStore::Live(QString());
    MessagePump pump;
    for (int r = 0; r < items.RecordCount(); ++r) {
        pump.run();
        const QString code = MainCls().NulltoStr(items.at(r, 0));
        // A code that begins with the income total's key is labelled income and any other expense;
        // the kind is joined to the name with a tab.
        const QString kind = code.startsWith(QStringView(AnalysisStore::kIncomeTotal)) ? QStringLiteral("收入")
                                                                                        : QStringLiteral("支出");
        CboClass->addItem(kind + u'\t' + MainCls().NulltoStr(items.at(r, 1)));
        LstClass->addItem(code);
    }
    CboClass->setCurrentIndex(0);
    LstClass->setCurrentRow(0);
    MainCls().SetComboWidth(*CboClass, 200);
    MainCls().SetCboHeight(*CboClass, 270);

    CboTime->clear();
    // Choices of 1 to 12 months, with 6 preselected.
    for (int n = 1; n <= 12; ++n)
        CboTime->addItem(QString::number(n));
    CboTime->setCurrentIndex(CboTime->findText(QStringLiteral("6")));

    CboChartType->clear();
    for (const ChartEntry& e : kChartEntries)
        CboChartType->addItem(QString::fromUtf8(e.text));
    CboChartType->setCurrentIndex(0);

    // Must run before draw, because draw fills the axes that iniMsChart creates.
    iniMsChart();
    draw();
}

void FrmAnalysis::iniMsChart()
{
    QChart* chart = MSChart->chart();
    // Resets to flat bars; the axes and the plotAreaChanged connection are made only the first
    // time, so a repeated call adds no second axes or connection.
    chartType_ = Bars;
    chart->setPlotAreaBackgroundBrush(QBrush(kBackdrop, Qt::SolidPattern));
    // A thick frame round the plot, and a shadow behind the chart.
    chart->setPlotAreaBackgroundPen(QPen(QColor(64, 64, 64), 3));
    chart->setPlotAreaBackgroundVisible(true);
    chart->setDropShadowEnabled(true);
    // One series needs no legend.
    chart->legend()->hide();

    // The axes stay; each drawing gives them new months and a new range.
    if (!axisX_) {
        axisX_ = new QBarCategoryAxis;
        axisX_->setTitleText(QStringLiteral("年月份"));
        axisY_ = new QValueAxis;
        axisY_->setTitleText(QStringLiteral("单位:元"));
        axisY_->setLabelFormat(QStringLiteral("%.2f"));
        chart->addAxis(axisX_, Qt::AlignBottom);
        chart->addAxis(axisY_, Qt::AlignLeft);
        // The base under a chart with depth keeps its height as the plot
        // changes size.
        connect(chart, &QChart::plotAreaChanged, this, [this] { paintBackdrop(); });
    }
    deep_ = false;
    paintBackdrop();
}

void FrmAnalysis::paintBackdrop()
{
    QChart* chart = MSChart->chart();
    // Flat types get the plain solid backdrop.
    if (!deep_) {
        chart->setPlotAreaBackgroundBrush(QBrush(kBackdrop, Qt::SolidPattern));
        return;
    }
    // The wall, and along the foot of the plot the base the bars stand on.
    const double height = std::max(1.0, chart->plotArea().height());
    // If 200 twips convert to 13 pixels on a 260-pixel plot, 13 / 260 = 0.05, so the wall fills
    // the top 95%; on a small plot the cap holds the base to a quarter.
    const double base = std::min(0.25, twips::toPixels(kBaseHeightTwips) / height);
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, kWall);
    g.setColorAt(1 - base, kWall);
    // Two stops a hair apart give a hard edge between wall and base instead of a blend.
    g.setColorAt(std::nextafter(1 - base, 1.0), kBase);
    g.setColorAt(1, kBase);
    chart->setPlotAreaBackgroundBrush(QBrush(g));
}


void FrmAnalysis::CmdOk_Click()
{
    draw();
}

void FrmAnalysis::draw()
{
    // The account box toggled from inside a drawing must not start a second
    // one over the half-built chart.
    if (drawing_)
        return;
    // The Done guard clears drawing_ on every return, including the early one when there are no
    // accounts.
    drawing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{drawing_};

    // With no accounts, the chart is hidden, capture is disabled and nothing is queried.
    if (CboActName->count() == 0) {
        MSChart->hide();
        CmdCapture->setEnabled(false);
        return;
    }
    MSChart->show();
    CmdCapture->setEnabled(true);

    AnalysisStore::Query q;
    // The range ends at today's month and reaches back the chosen number of months.
    q.range = AnalysisStore::RangeEndingAt(QDate::currentDate(), CboTime->currentText().toInt());
    q.code = ledger::SelectedKey(*CboClass, *LstClass);
    // The id is the leading number of the selected key, truncated by the cast; it is passed even
    // when the box is cleared, and byAccount false asks for all the user's accounts.
    q.accountId = static_cast<qint64>(Value::leadingNumber(ledger::SelectedKey(*CboActName, *LstActName)));
    q.byAccount = ChkACT->isChecked();
    q.loginId = MainCls().PubLoginID();
    const QList<AnalysisStore::MonthSum> sums = AnalysisStore::MonthSums(q);

    // The type is read afresh on each draw, so a change of type waits for OK or a toggle.
    chartType_ = ChartTypeOfEntry(CboChartType->currentIndex());
    const bool deep = chartType_ == Bars3D || chartType_ == Line3D;
    const bool bars = chartType_ == Bars3D || chartType_ == Bars;

    QChart* chart = MSChart->chart();
    // Old series are removed; the axes stay and are refilled below.
    chart->removeAllSeries();

    // One category per month that has records, in month order.
    QStringList labels;
    // low and high start at 0, so the axis always includes zero: sums of 50 and 120 give 0 to 120
    // before applyNiceNumbers rounds it.
    double low = 0;
    double high = 0;
    for (const auto& s : sums) {
        labels << AnalysisStore::MonthLabel(s.month);
        low = std::min(low, CentsToDouble(s.sum));
        high = std::max(high, CentsToDouble(s.sum));
    }
    axisX_->clear();
    axisX_->append(labels);
    // No months, or only zero sums, leave low equal to high, so the range becomes 0 to 1 instead
    // of a zero span.
    axisY_->setRange(low, high > low ? high : low + 1);
    axisY_->applyNiceNumbers();

    QAbstractSeries* series = nullptr;
    if (bars) {
        auto* set = new QBarSet(QStringLiteral("ASum"));
        for (const auto& s : sums)
            *set << CentsToDouble(s.sum);
        if (deep) {
            set->setBrush(depthBrush(Qt::Horizontal));
            set->setPen(QPen(kSeries.darker(250), 1));
        } else {
            set->setBrush(kSeries);
            set->setPen(QPen(kSeries.darker(150), 1));
        }
        auto* barSeries = new QBarSeries;
        barSeries->setBarWidth(0.6);
        barSeries->append(set);
        series = barSeries;
    } else {
        auto* line = new QLineSeries;
        // Each point's x is its category index, so point i sits over month label i.
        for (int i = 0; i < sums.size(); ++i)
            line->append(i, CentsToDouble(sums[i].sum));
        line->setPointsVisible(true);
        line->setPen(deep ? QPen(depthBrush(Qt::Vertical), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                          : QPen(kSeries, 2));
        series = line;
    }
    series->setName(QStringLiteral("ASum"));
    chart->addSeries(series);
    series->attachAxis(axisX_);
    series->attachAxis(axisY_);

    // The charts with depth stand before a wall, on a base.
    deep_ = deep;
    paintBackdrop();

    // For the two totals the title gets no item name; for an item it gets that code's name.
    const bool total = q.code == QStringView(AnalysisStore::kIncomeTotal)
        || q.code == QStringView(AnalysisStore::kExpenseTotal);
    chart->setTitle(AnalysisStore::Title(q, CboActName->currentText(),
                                         total ? QString() : CodeStore::NameOf(q.code)));
}

QStringList FrmAnalysis::ChartLabels() const
{
    // Reads the first horizontal axis only; any axis that is not a category axis gives an empty
    // list.
    const QList<QAbstractAxis*> axes = MSChart->chart()->axes(Qt::Horizontal);
    if (axes.isEmpty())
        return {};
    auto* categories = qobject_cast<QBarCategoryAxis*>(axes.first());
    return categories ? categories->categories() : QStringList();
}

QList<double> FrmAnalysis::ChartValues() const
{
    // Reads the first series only: the first bar set's values, or the line's y values in point
    // order; an empty chart gives an empty list.
    QList<double> values;
    const QList<QAbstractSeries*> series = MSChart->chart()->series();
    if (series.isEmpty())
        return values;
    if (auto* bars = qobject_cast<QBarSeries*>(series.first())) {
        if (!bars->barSets().isEmpty())
            for (int i = 0; i < bars->barSets().first()->count(); ++i)
                values << bars->barSets().first()->at(i);
    } else if (auto* line = qobject_cast<QLineSeries*>(series.first())) {
        for (const QPointF& p : line->points())
            values << p.y();
    }
    return values;
}

void FrmAnalysis::CmdCapture_Click()
{
    // Filters and extension are set again on each use, so the dialog offers only bitmaps.
    dlgChart->Filters = {QStringLiteral("Pictures (*.bmp)")};
    dlgChart->DefaultExt = QStringLiteral("bmp");
    // A cancel is reported through the same error box as a failed write.
    if (!dlgChart->ShowSave(this)) {
        reportError(kErrCancel, QStringLiteral("选定了“取消”。"));
        return;
    }
    const QString path = dlgChart->FileName;

    // The picture goes to the clipboard, and the same picture into the file.
    const QImage picture = MSChart->grab().toImage();
    QGuiApplication::clipboard()->setImage(picture);

    // Written whole or not at all: a failed write leaves no broken file and
    // an older picture of that name as it was.
    QSaveFile file(path);
    QString error;
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
    } else {
        QImageWriter writer(&file, "bmp");
        if (!writer.write(picture)) {
            error = writer.errorString();
            // Cancelled, so the temporary file is discarded and any existing file of that name is
            // left as it was.
            file.cancelWriting();
        } else if (!file.commit()) {
            error = file.errorString();
        }
    }
    if (!error.isEmpty())
        reportError(kErrFileAccess, QStringLiteral("图片不能保存到 ") + path + QStringLiteral("：") + error);
}

void FrmAnalysis::CmdExit_Click()
{
    placedWidget(this)->close();
}

FrmAnalysis* ShowAnalysis(QMdiArea* area)
{
    // QPointer becomes null when the window is destroyed, so after a close a new window is made;
    // while the window lives, BringBack returns it.
    static QPointer<FrmAnalysis> shared;
    if (BringBack(shared))
        return shared;
    shared = ledger::ShowLoaded(new FrmAnalysis, area);
    return shared;
}

} // namespace pellory
