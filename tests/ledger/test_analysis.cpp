// The monthly analysis chart (账户收支形势分析): the month range, the six ways
// of summing (total income, total expense or one item; one account or all),
// which records count, months without records left out, when the chart is
// redrawn, the chart types, and saving the picture.
#include "ledger/AnalysisStore.h"
#include "ledger/FrmAnalysis.h"
#include "platform/MessageBox.h"
#include "support/ScriptedFileDialogs.h"
#include "test_detail_fixture.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

namespace pellory::test {
namespace {

TEST(AnalysisRange, RunsFromNMonthsBackToTheCurrentMonth)
{
    struct Case {
        QDate today;
        int back;
        const char* begin;
        const char* end;
    };
    // The day of the month plays no part, only the month: 2024-03-31 back 6 gives 2023-09, and
    // 2024-01 back 1 crosses into 2023-12. Twelve back from 2024-05 gives 2023-05.
    const Case cases[] = {
        {QDate(2024, 7, 15), 6, "2024-01", "2024-07"},
        {QDate(2024, 1, 10), 1, "2023-12", "2024-01"},
        {QDate(2024, 3, 31), 6, "2023-09", "2024-03"},
        {QDate(2024, 5, 1), 12, "2023-05", "2024-05"},
        {QDate(2024, 12, 31), 11, "2024-01", "2024-12"},
        {QDate(2024, 12, 1), 12, "2023-12", "2024-12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " back " + std::to_string(c.back));
        const AnalysisStore::MonthRange r = AnalysisStore::RangeEndingAt(c.today, c.back);
        EXPECT_EQ(r.begin, c.begin);
        EXPECT_EQ(r.end, c.end);
    }
}

TEST(AnalysisRange, MonthLabelsReadTheMonthText)
{
    // "yyyy-MM" becomes "yyyy年MM月", keeping the leading zero of the month.
    EXPECT_EQ(AnalysisStore::MonthLabel("2024-01"), "2024年01月");
    EXPECT_EQ(AnalysisStore::MonthLabel("1999-12"), "1999年12月");
    // Text that is not a month is shown as it stands, not as a made-up date.
    EXPECT_EQ(AnalysisStore::MonthLabel("2024-1-"), "2024-1-");
    EXPECT_EQ(AnalysisStore::MonthLabel(""), "");
}

// Records a number of months before the current one.
QDate monthsAgo(int n)
{
    // QDate::addMonths clamps the day to the end of a shorter month, so these helpers work on any
    // day of the month.
    return QDate::currentDate().addMonths(-n);
}
QString monthOf(int n)
{
    // The same "yyyy-MM" text that the store works with.
    return monthsAgo(n).toString(QStringLiteral("yyyy-MM"));
}
QString labelOf(int n)
{
    // The chart's month label; its format matches AnalysisStore::MonthLabel.
    return monthsAgo(n).toString(QStringLiteral("yyyy年MM月"));
}

class AnalysisTest : public LedgerWindowTest {
protected:
    void SetUp() override
    {
        LedgerWindowTest::SetUp();
        // 工行 (2) and 农行 (4) of ADMIN; BOB's account 5.
        row(8001, 1000, kBank, 2);
        row(8001, 500, kBank, 2);
        row(8001, 200, kFarm, 0);
        row(9001, 30, kBank, 3);
        row(9001, 20, kFarm, 3);
        row(9002, 70, kBank, 0);
        row(9002, 6, kFarm, 6);                     // the first month of a six-month range
        row(9001, 444, kBank, 7);                   // before it
        row(9001, 999, kBank, 0, "'D'");            // deleted
        row(9001, 888, kBank, 0, "'E'");            // hidden with its account
        row(9001, 5, kFarm, 1, "Null");             // no status: live
        row(9001, 55, kForeign, 0, "''", "BOB");    // another user's
        // A transfer of 100 from 工行 to 农行 this month: both rows IsSum 'N'.
        env->exec(QStringLiteral("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,"
                                 "RecStatus,UserID,IsSum,BakID,BakAct) values "
                                 "(900,'8011',100,4,'%1','','','ADMIN','N',0,0),"
                                 "(901,'9013',100,2,'%1','','','ADMIN','N',900,4)")
                      .arg(monthsAgo(0).toString(Qt::ISODate)));
    }

    // Ids count up from 101, clear of 900 and 901. status is put into the SQL as given, so callers
    // pass quoted text or Null.
    void row(int item, double amount, qint32 account, int monthsBack, const char* status = "''",
             const char* user = "ADMIN")
    {
        env->exec(QStringLiteral("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,"
                                 "RecStatus,UserID) values (%1,'%2',%3,%4,'%5','',%6,'%7')")
                      .arg(++lastId_)
                      .arg(item)
                      .arg(amount)
                      .arg(account)
                      .arg(monthsAgo(monthsBack).toString(Qt::ISODate), QLatin1String(status), QLatin1String(user)));
    }

    std::unique_ptr<FrmAnalysis> open()
    {
        auto w = std::make_unique<FrmAnalysis>();
        w->Form_Load();
        return w;
    }

    static void pick(QComboBox* names, const QString& text)
    {
        const int i = names->findText(text);
        // The ASSERT ends only this helper, not the test, so a missing entry fails the test but
        // leaves the choice unchanged.
        ASSERT_GE(i, 0) << text.toStdString();
        names->setCurrentIndex(i);
    }

    // The chart as "label=value" pairs, in order.
    static QStringList drawn(const FrmAnalysis& w)
    {
        // The label and value lists must be the same length; if they differ, the failure is
        // recorded and only the common pairs are returned.
        const QStringList labels = w.ChartLabels();
        const QList<double> values = w.ChartValues();
        EXPECT_EQ(labels.size(), values.size());
        QStringList out;
        for (int i = 0; i < labels.size() && i < values.size(); ++i)
            out << labels[i] + u'=' + QString::number(values[i]);
        return out;
    }

    int lastId_ = 100;
};

TEST_F(AnalysisTest, LoadFillsTheChoicesAndDrawsAtOnce)
{
    const auto w = open();
    EXPECT_EQ(w->windowTitle(), "账户收支形势分析");
    // Accounts 1 to 4 of ADMIN in id order; BOB's account 5 is not offered.
    EXPECT_EQ(keyedEntries(w->CboActName, w->LstActName), (QStringList{"1=现金", "2=工行", "3=金币户", "4=农行"}));
    EXPECT_EQ(w->CboActName->currentIndex(), 0);
    ASSERT_GE(w->CboClass->count(), 4);
    EXPECT_EQ(w->CboClass->itemText(0), "总收入");
    // The two totals carry codes "80" and "90" in LstClass, while each item carries its own code,
    // such as 8001.
    EXPECT_EQ(w->LstClass->item(0)->text(), "80");
    EXPECT_EQ(w->CboClass->itemText(1), "总支出");
    EXPECT_EQ(w->LstClass->item(1)->text(), "90");
    EXPECT_EQ(w->CboClass->itemText(2), "收入\t工资");
    EXPECT_EQ(w->LstClass->item(2)->text(), "8001");
    const int food = w->CboClass->findText("支出\t餐饮");
    ASSERT_GE(food, 0);
    EXPECT_EQ(w->LstClass->item(food)->text(), "9001");
    EXPECT_EQ(w->CboClass->count(), w->LstClass->count());
    EXPECT_EQ(w->CboClass->currentIndex(), 0);
    // Twelve periods, with six months as the default.
    EXPECT_EQ(w->CboTime->count(), 12);
    EXPECT_EQ(w->CboTime->currentText(), "6");
    EXPECT_EQ(w->CboChartType->count(), 4);
    EXPECT_EQ(w->CboChartType->currentIndex(), 0);
    EXPECT_EQ(w->ChartType(), FrmAnalysis::Bars);
    // The first account (现金) has no income: an empty chart, but a chart.
    EXPECT_TRUE(w->ChartLabels().isEmpty());
    EXPECT_FALSE(w->MSChart->isHidden());
    EXPECT_TRUE(w->CmdCapture->isEnabled());
    // The title pads the account with two leading spaces and ends with three spaces.
    EXPECT_EQ(w->MSChart->chart()->title(),
              "  现金账户从" + monthOf(6) + "到" + monthOf(0) + "的总收入   ");
    // Every box has its label.
    for (QLabel* label : {w->LblActName, w->LblClass, w->LblTime, w->LblChartType}) {
        ASSERT_NE(label->buddy(), nullptr);
        // Each label's buddy has the label's text as its accessible name.
        EXPECT_EQ(label->buddy()->accessibleName(), label->text());
    }
}

TEST_F(AnalysisTest, SixWaysOfSummingCountTheRightRecords)
{
    struct Case {
        const char* item;      // entry of CboClass
        const char* account;   // entry of CboActName; nullptr: all accounts
        QStringList chart;
        QString titleEnd;
    };
    const auto at = [](int n, const char* value) { return labelOf(n) + u'=' + QLatin1String(value); };
    // For 工行 income, 1000 + 500 = 1500 two months back. 农行 gets 200 plus the 100 transferred in,
    // giving 300. For 工行 expense, 70 + 100 out = 170 this month. Over all accounts the expense is
    // 6, 30 + 20 = 50, 5 and 70, while 444 (seven months back), 999 ('D'), 888 ('E') and BOB's 55
    // are left out.
    const Case cases[] = {
        {"总收入", "工行", {at(2, "1500")}, "的总收入   "},
        // Money transferred in counts on the account it came into...
        {"总收入", "农行", {at(0, "300")}, "的总收入   "},
        // ...but not in the grand total, nor does the money that left.
        {"总收入", nullptr, {at(2, "1500"), at(0, "200")}, "的总收入   "},
        {"总支出", "工行", {at(3, "30"), at(0, "170")}, "的总支出   "},
        {"总支出", nullptr, {at(6, "6"), at(3, "50"), at(1, "5"), at(0, "70")}, "的总支出   "},
        {"支出\t餐饮", "工行", {at(3, "30")}, "的餐饮   "},
        {"支出\t餐饮", nullptr, {at(3, "50"), at(1, "5")}, "的餐饮   "},
        // An item chart over all accounts counts transfers.
        {"支出\t转账转出", nullptr, {at(0, "100")}, "的转账转出   "},
        {"收入\t转账转入", "农行", {at(0, "100")}, "的转账转入   "},
        {"支出\t服装", nullptr, {at(6, "6"), at(0, "70")}, "的服装   "},
    };
    const auto w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " / " + (c.account ? c.account : "all"));
        pick(w->CboClass, QString::fromUtf8(c.item));
        if (c.account)
            pick(w->CboActName, QString::fromUtf8(c.account));
        // A ticked ChkACT limits the sum to the account chosen in CboActName; an unticked one sums
        // all accounts.
        w->ChkACT->setChecked(c.account != nullptr);
        w->CmdOk->click();
        // Months without records are left out, not drawn as 0.
        EXPECT_EQ(drawn(*w), c.chart);
        // The title for all accounts starts with three spaces; the one for a single account starts
        // with two.
        const QString who = c.account ? QStringLiteral("  ") + QString::fromUtf8(c.account) + QStringLiteral("账户从")
                                      : QStringLiteral("   全部账户从");
        EXPECT_EQ(w->MSChart->chart()->title(), who + monthOf(6) + "到" + monthOf(0) + c.titleEnd);
    }
}

TEST_F(AnalysisTest, ThePeriodDecidesTheFirstMonth)
{
    const auto w = open();
    pick(w->CboClass, "总支出");
    w->ChkACT->setChecked(false);
    struct Case {
        const char* months;
        QStringList labels;
    };
    const Case cases[] = {
        // "1": last month and this one.
        {"1", {labelOf(1), labelOf(0)}},
        {"3", {labelOf(3), labelOf(1), labelOf(0)}},
        {"7", {labelOf(7), labelOf(6), labelOf(3), labelOf(1), labelOf(0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.months);
        pick(w->CboTime, QString::fromUtf8(c.months));
        w->CmdOk->click();
        EXPECT_EQ(w->ChartLabels(), c.labels);
    }
    // After period "7" the first bar is the 444 from seven months back.
    EXPECT_EQ(w->ChartValues().first(), 444);
}

TEST_F(AnalysisTest, OnlyOkAndTheAccountBoxRedraw)
{
    const auto w = open();
    pick(w->CboActName, "工行");
    pick(w->CboClass, "总支出");
    w->CmdOk->click();
    const QStringList bankExpense = drawn(*w);
    ASSERT_EQ(bankExpense.size(), 2);

    // Changing the lists alone leaves the chart as it was.
    pick(w->CboActName, "农行");
    pick(w->CboClass, "总收入");
    pick(w->CboTime, "1");
    // The chart type is applied only when the chart is drawn, so choosing entry 1 here does not
    // change it yet.
    w->CboChartType->setCurrentIndex(1);
    EXPECT_EQ(drawn(*w), bankExpense);
    EXPECT_EQ(w->ChartType(), FrmAnalysis::Bars);

    // Clearing the box draws all accounts with the choices made meanwhile.
    w->ChkACT->click();
    // Unticking draws with the choices made above: total income over one month for all accounts,
    // 200 this month, as a Line chart.
    EXPECT_EQ(drawn(*w), QStringList{labelOf(0) + "=200"});
    EXPECT_EQ(w->ChartType(), FrmAnalysis::Line);
    // Ticking it again draws the chosen account.
    w->ChkACT->click();
    // Ticking again draws 农行 with the same choices, 200 + 100 transferred in = 300.
    EXPECT_EQ(drawn(*w), QStringList{labelOf(0) + "=300"});
}

TEST_F(AnalysisTest, ChartTypesKeepTheDataAndAddDepth)
{
    const auto w = open();
    pick(w->CboActName, "工行");
    pick(w->CboClass, "总支出");
    struct Case {
        int entry;
        int code;
        bool deep;
    };
    const Case cases[] = {
        {0, FrmAnalysis::Bars, false},
        {1, FrmAnalysis::Line, false},
        {2, FrmAnalysis::Bars3D, true},
        {3, FrmAnalysis::Line3D, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        w->CboChartType->setCurrentIndex(c.entry);
        w->CmdOk->click();
        EXPECT_EQ(w->ChartType(), c.code);
        // The chart type changes how the data is drawn, never the data itself.
        EXPECT_EQ(drawn(*w), (QStringList{labelOf(3) + "=30", labelOf(0) + "=170"}));
        const QChart* chart = w->MSChart->chart();
        EXPECT_EQ(chart->series().size(), 1);
        EXPECT_FALSE(chart->legend()->isVisible());
        // Flat: the backdrop colour. With depth: the wall, with the blue base
        // along the foot of the plot.
        const QBrush back = chart->plotAreaBackgroundBrush();
        if (c.deep) {
            ASSERT_NE(back.gradient(), nullptr);
            const QGradientStops stops = back.gradient()->stops();
            EXPECT_EQ(stops.first().second, QColor(255, 255, 200));
            EXPECT_EQ(stops.last().second, QColor(0, 0, 255));
            // The second stop lies past the middle, so the blue covers only the lower part of the
            // plot.
            EXPECT_GT(stops[1].first, 0.5);
        } else {
            EXPECT_EQ(back.gradient(), nullptr);
            EXPECT_EQ(back.color(), QColor(100, 255, 200));
        }
        const QList<QAbstractAxis*> x = chart->axes(Qt::Horizontal);
        const QList<QAbstractAxis*> y = chart->axes(Qt::Vertical);
        ASSERT_EQ(x.size(), 1);
        ASSERT_EQ(y.size(), 1);
        EXPECT_EQ(x.first()->titleText(), "年月份");
        EXPECT_EQ(y.first()->titleText(), "单位:元");
    }
    // The mapping of list entries to chart type codes is not in list order.
    EXPECT_EQ(FrmAnalysis::ChartTypeOfEntry(0), 1);
    EXPECT_EQ(FrmAnalysis::ChartTypeOfEntry(1), 3);
    EXPECT_EQ(FrmAnalysis::ChartTypeOfEntry(2), 0);
    EXPECT_EQ(FrmAnalysis::ChartTypeOfEntry(3), 2);
}

TEST_F(AnalysisTest, WithoutAccountsTheChartIsHiddenAndCannotBeSaved)
{
    // A login with no accounts.
    MainCls().PubLoginID(QStringLiteral("NOBODY"));
    const auto w = open();
    EXPECT_EQ(w->CboActName->count(), 0);
    EXPECT_TRUE(w->MSChart->isHidden());
    EXPECT_FALSE(w->CmdCapture->isEnabled());
    // OK draws nothing and shows no box while there are no accounts.
    w->CmdOk->click();
    EXPECT_TRUE(w->MSChart->isHidden());
    EXPECT_TRUE(boxes.boxes.empty());
}

class AnalysisSaveTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        // Each save test starts from a drawn chart of 工行 expense in an 800x600 window, with a
        // temporary folder for the picture.
        AnalysisTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        w = open();
        w->resize(800, 600);
        pick(w->CboActName, "工行");
        pick(w->CboClass, "总支出");
        w->CmdOk->click();
    }
    void TearDown() override
    {
        // The window is destroyed before the base TearDown.
        w.reset();
        AnalysisTest::TearDown();
    }

    // The one box shown: its error number and text.
    void expectErrorBox(int number)
    {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const ShownBox& box = boxes.boxes.front();
        // The text must start with the fixed prefix and the error number; the description after it
        // is not compared.
        EXPECT_TRUE(box.text.startsWith("请联系程序开发员，错误信息:\nErrNumber: " + QString::number(number) + "\nErrDescription:"))
            << box.text.toStdString();
        EXPECT_EQ(box.style, mb::Exclamation);
        EXPECT_EQ(box.title, appTitle());
    }

    QTemporaryDir dir;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<FrmAnalysis> w;
};

TEST_F(AnalysisSaveTest, SavesTheChartAsABitmapAndCopiesTheSamePicture)
{
    QGuiApplication::clipboard()->clear();
    const QString path = dir.filePath("chart.bmp");
    // The scripted file dialog returns this path.
    dialogs.choose(path);
    w->CmdCapture->click();
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.lastText().toStdString();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, ShownDialog::SaveFile);
    EXPECT_EQ(dialogs.shown[0].filters, QStringList{"Pictures (*.bmp)"});
    EXPECT_EQ(dialogs.shown[0].defaultSuffix, "bmp");

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A bitmap file starts with "BM".
    EXPECT_EQ(file.read(2), "BM");
    file.close();
    const QImage saved(path, "BMP");
    ASSERT_FALSE(saved.isNull());
    // The picture has the size of the chart view.
    EXPECT_EQ(saved.size(), w->MSChart->size());
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    // Both pictures are converted to RGB32 first, because the clipboard may return the picture in
    // another pixel format.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), saved.convertToFormat(QImage::Format_RGB32));
}

TEST_F(AnalysisSaveTest, CancelShowsTheErrorBoxAndSavesNothing)
{
    dialogs.cancel();
    w->CmdCapture->click();
    // Cancelling the file dialog is reported with the same error box, number 32755, and writes
    // nothing.
    expectErrorBox(32755);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(AnalysisSaveTest, APictureThatCannotBeWrittenIsReported)
{
    // A "folder" that is a file cannot hold the picture, whoever runs this.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dialogs.choose(dir.filePath("blocker/chart.bmp"));
    w->CmdCapture->click();
    expectErrorBox(75);
    EXPECT_TRUE(boxes.boxes.front().text.contains("blocker/chart.bmp"));
    // Nothing besides the blocker file was written.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"blocker"});
}

TEST_F(AnalysisSaveTest, AReadOnlyFolderIsReported)
{
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(folder + "/probe");
    // If the probe file can still be written, the folder's permissions do not stop this user;
    // write access is given back before skipping.
    if (probe.open(QIODevice::WriteOnly)) {
        // The user may write anywhere (root): the folder cannot be read-only.
        probe.remove();
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    dialogs.choose(folder + "/chart.bmp");
    w->CmdCapture->click();
    expectErrorBox(75);
    EXPECT_FALSE(QFile::exists(folder + "/chart.bmp"));
    // Write access is given back so that QTemporaryDir can remove the folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
} // namespace pellory::test
