/*
 * Shows totals per income or expense item over a date range, for the chosen account or for all
 * accounts, in a grid and a pie chart. Every query control and the refresh button call
 * CmdOk_Click, which runs refreshOnce through refresh_. refreshOnce calls FillItemTotals, which
 * lists the live items of the group, sums their amounts from the database and hands the sums to
 * ItemTotals to fill the grid and draw the chart. Double-click or Enter on an item row opens a
 * FrmSUM list preset to that item, account and range, and choosing a pie slice selects its item.
 * Form_Load blocks signals while setting up, so the totals are worked out once.
 */
#include "ledger/FrmEnOut.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "ledger/AccountStore.h"
#include "ledger/CodeStore.h"
#include "ledger/FrmSUM.h"
#include "ledger/ItemTotals.h"
#include "ledger/LedgerMenus.h"
#include "ledger/RecordListStore.h"
#include "platform/Application.h"
#include "platform/FlexGrid.h"
#include "platform/Twips.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace pellory {

namespace {

// The size the window opens with, in twips.
constexpr int kWidthTwips = 12300;
constexpr int kHeightTwips = 7800;
// The chart's size, in twips.
constexpr int kChartWidthTwips = 5445;
constexpr int kChartHeightTwips = 5895;

// Both date boxes share this tip.
constexpr const char* kDateTip = "选择需要查询的日期段";

} // namespace

FrmEnOut::FrmEnOut(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmEnOut"));
    setWindowTitle(QStringLiteral("账户收支信息"));

    FraQuery = Named(new QGroupBox(QStringLiteral("查询条件"), this), "FraQuery");
    // Ticked, the totals cover only the selected account; unticked, they cover all accounts
    // (byAccount in FillItemTotals).
    ChkACT = Named(new QCheckBox(FraQuery), "ChkACT",
                           "请选择您要查询的账户名称！把方框中的小勾去掉表示查询全部账户！");
    ChkACT->setAccessibleName(QStringLiteral("只统计所选账户"));
    ChkACT->setChecked(true);
    CboActName = Named(new QComboBox(FraQuery), "CboActName",
                               "请选择您要查询的账户名称！把方框中的小勾去掉表示查询全部账户！");
    CboActName->setMinimumContentsLength(10);
    LblAccount = NewBuddyLabel(FraQuery, "LblAccount", QStringLiteral("账户名称"), CboActName);
    // A hidden list kept row for row with CboActName. Its current row follows the combo through
    // the connection below, and SelectedKey reads the key from the pair.
    LstActName = Named(new QListWidget(this), "LstActName");
    LstActName->hide();
    CboClass = Named(new QComboBox(FraQuery), "CboClass", "选择查询的收支项目");
    LblClass = NewBuddyLabel(FraQuery, "LblClass", QStringLiteral("收支项目"), CboClass);
    // Holds each class's code group, row for row with CboClass: 80 for income, 90 for expense.
    LstClass = Named(new QListWidget(this), "LstClass");
    LstClass->hide();
    DTB = ledger::NewQueryDateBox(FraQuery, "DTB", kDateTip);
    DTE = ledger::NewQueryDateBox(FraQuery, "DTE", kDateTip);
    LblDate = NewBuddyLabel(FraQuery, "LblDate", QStringLiteral("日期段"), DTB);
    LblDateTo = NewBuddyLabel(FraQuery, "LblDateTo", QStringLiteral("至"), DTE);
    CmdOk = Named(new QPushButton(QStringLiteral("刷新(&R)"), this), "CmdOk");
    CmdExit = Named(new QPushButton(QStringLiteral("退出(&X)"), this), "CmdExit");
    CmdOk->setAutoDefault(true);
    CmdExit->setAutoDefault(true);

    GrdData = Named(new FlexGrid(this), "GrdData",
                            "列表显示符合收支条件的收支项目及收支金额，双击某一行可以显示具体的信息！");
    GrdData->installEventFilter(this);
    // The width is the twips sum of 500, 3000 and 2000, plus both frame edges, a scroll bar's
    // width and 2 pixels. The grid keeps that width while the chart takes the stretch.
    GrdData->setFixedWidth(twips::toPixels(500 + 3000 + 2000) + 2 * GrdData->frameWidth()
                           + GrdData->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, GrdData) + 2);
    GrdData->verticalHeader()->setDefaultSectionSize(GrdData->fontMetrics().height() + 8);
    MSChart = Named(ItemTotals::NewChartView(QStringLiteral("资金收支分布图"), this), "MSChart",
                            "图表显示符合收支条件的收支项目及收支金额的百分比情况！");
    MSChart->setMinimumSize(twips::toPixels(kChartWidthTwips), twips::toPixels(kChartHeightTwips));
    // ItemTotals draws into both the grid and the chart, and reports chosen slices through
    // SliceChosen.
    totals_ = new ItemTotals(GrdData, MSChart, this);

    auto* query = new QGridLayout(FraQuery);
    auto* account = new QHBoxLayout;
    account->addWidget(ChkACT);
    account->addWidget(LblAccount);
    query->addLayout(account, 0, 0);
    query->addWidget(CboActName, 0, 1);
    query->addWidget(LblClass, 0, 2);
    query->addWidget(CboClass, 0, 3);
    query->addWidget(LblDate, 1, 0);
    auto* dates = new QHBoxLayout;
    dates->addWidget(DTB);
    dates->addWidget(LblDateTo);
    dates->addWidget(DTE);
    dates->addStretch(1);
    query->addLayout(dates, 1, 1, 1, 3);
    query->setColumnStretch(1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdExit);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(FraQuery, 1);
    top->addLayout(buttons);
    auto* body = new QHBoxLayout;
    body->addWidget(GrdData);
    body->addWidget(MSChart, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    setTabOrder(ChkACT, CboActName);
    setTabOrder(CboActName, CboClass);
    setTabOrder(CboClass, DTB);
    setTabOrder(DTB, DTE);
    setTabOrder(DTE, CmdOk);
    setTabOrder(CmdOk, GrdData);
    setTabOrder(GrdData, CmdExit);

    // Every query control goes through this one guarded refresh.
    const auto refresh = [this] { guarded([this] { CmdOk_Click(); }); };
    connect(CboActName, &QComboBox::currentIndexChanged, this, [this, refresh](int index) {
        // The hidden list is moved before refreshing, because the refresh reads the key through
        // SelectedKey.
        LstActName->setCurrentRow(index);
        refresh();
    });
    connect(CboClass, &QComboBox::currentIndexChanged, this, [this, refresh](int index) {
        // LstClass's current row decides whether income or expense is totalled.
        LstClass->setCurrentRow(index);
        refresh();
    });
    connect(ChkACT, &QCheckBox::toggled, this, refresh);
    connect(DTB, &QDateEdit::dateChanged, this, refresh);
    connect(DTE, &QDateEdit::dateChanged, this, refresh);
    connect(CmdOk, &QPushButton::clicked, this, refresh);
    connect(CmdExit, &QPushButton::clicked, this, &FrmEnOut::CmdExit_Click);
    // The row argument is ignored; GrdData_DblClick reads the current row itself.
    connect(GrdData, &FlexGrid::DblClick, this, [this](int) { guarded([this] { GrdData_DblClick(); }); });
    connect(totals_, &ItemTotals::SliceChosen, this,
            [this](int series) { guarded([this, series] { MSChart_SeriesSelected(series); }); });
}

QPieSeries* FrmEnOut::ChartSeries() const
{
    return totals_->Series();
}

void FrmEnOut::Form_Load()
{
    {
        // Everything is set up first and worked out once at the end, not
        // once per control that changes on the way.
        const QSignalBlocker b1(DTB), b2(DTE), b3(CboActName), b4(CboClass);
        const QDate today = QDate::currentDate();
        // The default range runs from the first day of the current month to today.
        DTB->setDate(ClsMainBase::MonFirstDay(today));
        DTE->setDate(today);
        ledger::PlaceWindow(this, kWidthTwips, kHeightTwips);
        ledger::FillKeyedLists(*CboActName, *LstActName, AccountStore::LiveOf(MainCls().PubLoginID()));
        CboClass->clear();
        LstClass->clear();
        // Entries in the two lists must line up: index 0 is income with 80, index 1 is expense
        // with 90.
        CboClass->addItems({QStringLiteral("收入"), QStringLiteral("支出")});
        LstClass->addItems({QStringLiteral("80"), QStringLiteral("90")});
        CboClass->setCurrentIndex(0);
        LstClass->setCurrentRow(0);
        GrdData->setRows(1);
        setHeads();
    }
    // The blockers are released at the closing brace, and the totals are worked out here exactly
    // once.
    CmdOk_Click();
}

void FrmEnOut::setHeads()
{
    MainCls().SetGridHead(*GrdData, {QString(), QStringLiteral("收支项目"), QStringLiteral("收支金额")});
    MainCls().SetGridColWidth(*GrdData, {0, 3000, 2000});
    // FillItemTotals calls this again after filling the grid from the item records, so these heads
    // and widths are restored.
    GrdData->setColAlignment(ColAmount, flex::AlignRightCenter);
}

// refreshOnce turns grid drawing off before filling; the second function given to Run is the one
// that turns it back on.
void FrmEnOut::CmdOk_Click()
{
    // Working the totals out lets window messages run; a change made
    // meanwhile works them out again afterwards, never inside.
    refresh_.Run([this] { refreshOnce(); }, [this] { GrdData->setRedraw(true); });
}

void FrmEnOut::refreshOnce()
{
    GrdData->setRows(1);
    // With no accounts at all the chart is hidden and the grid stays at its head row.
    if (CboActName->count() == 0) {
        MSChart->hide();
        return;
    }
    MSChart->show();
    // A range that ends before it begins holds nothing; the chart keeps
    // its last picture.
    if (DTB->date() > DTE->date())
        return;
    GrdData->setRedraw(false);
    const int kind = CboClass->currentIndex();
    // Income only when the selected class's code is 80; an index of -1 or one out of range counts
    // as expense. For example, index 1 reads 90 and gives expense.
    const bool income = kind >= 0 && kind < LstClass->count() && LstClass->item(kind)->text() == u"80";
    FillItemTotals(ledger::SelectedKey(*CboActName, *LstActName), income, DTB->date(), DTE->date(),
                   ChkACT->isChecked());
}

void FrmEnOut::FillItemTotals(const QString& accountId, bool income, const QDate& begin, const QDate& end,
                              bool byAccount)
{
    // Checked again here for callers that come straight in, not through refreshOnce.
    if (!begin.isValid() || !end.isValid() || begin > end)
        return;
    bool ok = false;
    // The key reads as a whole number: "12" gives 12, while empty or non-numeric text fails.
    const qint64 account = Trim(accountId).toLongLong(&ok);
    // No account chosen: nothing is worked out, in either mode.
    if (!ok)
        return;
    const QString group = income ? QStringLiteral("80") : QStringLiteral("90");
    // With no live items in the group, nothing is listed or drawn.
    Recordset items = CodeStore::Live(group);
    if (items.RecordCount() == 0)
        return;
    // Each item record becomes a grid row, which is why the heads are set again right after.
    MainCls().SetFillGridRec(*GrdData, items);
    setHeads();

    // nullopt asks the statement for every account of the user.
    const std::optional<qint64> only = byAccount ? std::optional<qint64>(account) : std::nullopt;
    const recordlist::Statement range = recordlist::RangeAmounts(MainCls().PubLoginID(), group, begin, end, only);
    const Recordset rs = DbConnection.Execute(range.sql, range.params);
    // Each item's cents, added up by the database.
    QHash<QString, Cents> sums;
    MessagePump pump;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        // Running the pump on each row lets window messages through during the loop; this is why
        // CmdOk_Click goes through refresh_.
        pump.run();
        // Codes are upper-cased on both sides, so letter case never splits an item. A code met
        // twice adds up: rows of 500 and 250 under a1 and A1 give 750 for A1.
        sums[MainCls().NulltoStr(rs.at(r, 0)).toUpper()] += rs.at(r, 1).toInt64();
    }
    // An item without records in the range shows 0.
    totals_->Fill(
        [&](const QString& code) -> std::optional<Cents> {
            const auto it = sums.constFind(code.toUpper());
            if (it == sums.cend())
                return std::nullopt;
            return *it;
        },
        false);
    // The chart is drawn from what Fill has just put in the grid.
    totals_->Draw();
}

void FrmEnOut::MSChart_SeriesSelected(int series)
{
    totals_->SelectItem(series);
}

FrmSUM* FrmEnOut::GrdData_DblClick()
{
    const int row = GrdData->Row();
    // There must be data rows beyond the head row, and a current row among them.
    if (GrdData->Rows() <= 1 || row < 1 || row >= GrdData->Rows())
        return nullptr;
    const QString code = GrdData->TextMatrix(row, ColCode);
    // The total row has no code.
    if (Trim(code).isEmpty())
        return nullptr;
    // A new list on each call, with no parent, so it outlives this window.
    auto* list = new FrmSUM;
    list->SumPreset = true;
    list->SumByAct = ChkACT->isChecked();
    list->SumActID = ledger::SelectedKey(*CboActName, *LstActName);
    list->SumClass = code;
    // Dates are handed over as yyyy-MM-dd text.
    list->SumDateB = DTB->date().toString(QStringLiteral("yyyy-MM-dd"));
    list->SumDateE = DTE->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The list opens beside this window and lives on its own.
    auto* sub = qobject_cast<QMdiSubWindow*>(placedWidget(this));
    // The list goes into the MDI area of this window's subwindow, or gets no area when this window
    // is not in one.
    ledger::ShowLoaded(list, sub ? sub->mdiArea() : nullptr);
    // The list runs its query at once, with the preset values.
    list->CmdOk_Click();
    return list;
}

bool FrmEnOut::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on an item row is the keyboard's double-click.
    if (watched == GrdData && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { GrdData_DblClick(); });
            // Consumed, so Enter does not also move the grid's current row.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmEnOut::CmdExit_Click()
{
    // Closes the widget placedWidget returns for this window, the same one GrdData_DblClick treats
    // as its subwindow, not just this widget.
    placedWidget(this)->close();
}

} // namespace pellory
