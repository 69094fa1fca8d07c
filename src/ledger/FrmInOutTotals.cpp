#include "ledger/FrmInOutTotals.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "ledger/AccountStore.h"
#include "ledger/CodeStore.h"
#include "ledger/FrmDetail.h"
#include "ledger/LedgerMenus.h"
#include "ledger/MonthTotalsStore.h"
#include "ledger/RecordListStore.h"
#include "platform/Accessible.h"
#include "platform/Application.h"
#include "platform/FlexGrid.h"
#include "platform/KeyFilter.h"
#include "platform/Twips.h"

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace pellory {

namespace {

// What the income and the expense window differ in.
struct Twin {
    const char* objectName;
    const char* caption;
    const char* monthLabel;
    const char16_t* group;
    const char* loadCodeHead;      // heading of the hidden code column as the window opens
    const char* refreshCodeHead;   // and after each refresh
    const char* itemHead;
    const char* amountHead;
    const char* chartTitle;
    const char* kindText;          // handed to the record list
    // Items a cash account (type 0100) does not list, and items every other
    // account does not list: cash is not transferred or withdrawn into
    // itself, and only a cash account receives withdrawn cash.
    const char* cashExcluded;
    const char* otherExcluded;
    const char* gridTip;
    const char* accountTip;
    const char* monthTip;
    const char* chartTip;
};

constexpr Twin kEntryTwin{
    .objectName = "FrmEntry",
    .caption = "账户收入信息",
    .monthLabel = "收入年月",
    .group = codegroup::Income,
    .loadCodeHead = "  ",
    .refreshCodeHead = "Acode",
    .itemHead = "收入项目",
    .amountHead = "收入金额",
    .chartTitle = "资金收入分布图",
    .kindText = "ENTRY",
    .cashExcluded = "",
    .otherExcluded = "'8009'",
    .gridTip = "请双击发生资金收入的项目所在的行 ",
    .accountTip = "请选择发生资金收入的账户",
    .monthTip = "请选择发生资金收入的年月",
    .chartTip = nullptr,
};

constexpr Twin kOutTwin{
    .objectName = "FrmOUT",
    .caption = "账户支出信息",
    .monthLabel = "支出年月",
    .group = codegroup::Expense,
    .loadCodeHead = "",
    .refreshCodeHead = "",
    .itemHead = "支出项目",
    .amountHead = "支出金额",
    .chartTitle = "资金支出分布图",
    .kindText = "OUT",
    .cashExcluded = "'9013','9015'",
    .otherExcluded = "",
    .gridTip = "显示支出项目及对应的金额！",
    .accountTip = "选择发生资金支出的账户名称！",
    .monthTip = "选择发生资金支出的年月！",
    .chartTip = "以图表形式显示账户支出的各个项目的比例！",
};

const Twin& twinOf(RecordKind kind)
{
    return kind == RecordKind::Entry ? kEntryTwin : kOutTwin;
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The account type of cash accounts.
constexpr const char16_t* kCashType = u"0100";

// The size the window opens with, in twips.
constexpr int kWidthTwips = 13200;
constexpr int kHeightTwips = 7500;

} // namespace

FrmInOutTotals::FrmInOutTotals(RecordKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    const Twin& t = twinOf(kind);
    setObjectName(QLatin1String(t.objectName));
    setWindowTitle(text(t.caption));

    LblAccount = Named(new QLabel(QStringLiteral("账户名称"), this), "LblAccount");
    CboActName = Named(new QComboBox(this), "CboActName", t.accountTip);
    CboActName->setMinimumContentsLength(10);
    SwallowTypedKeys(CboActName);
    LblAccount->setBuddy(CboActName);
    LstActName = Named(new QListWidget(this), "LstActName");
    LstActName->hide();
    LblMonth = Named(new QLabel(text(t.monthLabel), this), "LblMonth");
    DTPicker = Named(new QDateEdit(this), "DTPicker", t.monthTip);
    DTPicker->setDisplayFormat(QStringLiteral("yyyy-MM"));
    DTPicker->setCalendarPopup(true);
    LblMonth->setBuddy(DTPicker);
    CmdOk = Named(new QPushButton(QStringLiteral("刷新(&R)"), this), "CmdOk");
    CmdExit = Named(new QPushButton(QStringLiteral("退出(&X)"), this), "CmdExit");
    // Enter on a focused button presses it, as in a dialog.
    CmdOk->setAutoDefault(true);
    CmdExit->setAutoDefault(true);

    GrdData = Named(new FlexGrid(this), "GrdData", t.gridTip);
    // As wide as its shown columns (row numbers, names, amounts) and a
    // scroll bar; the chart takes the rest of the width.
    GrdData->setFixedWidth(twips::toPixels(500 + 3000 + 1500) + 2 * GrdData->frameWidth()
                           + GrdData->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, GrdData) + 2);
    // Rows as high as the text needs: the items of a group fit without scrolling.
    GrdData->verticalHeader()->setDefaultSectionSize(GrdData->fontMetrics().height() + 8);

    MSChart = Named(ItemTotals::NewChartView(text(t.chartTitle), this), "MSChart", t.chartTip);
    totals_ = new ItemTotals(GrdData, MSChart, this);
    connect(totals_, &ItemTotals::SliceChosen, this,
            [this](int series) { guarded([this, series] { MSChart_SeriesSelected(series); }); });

    auto* filters = new QHBoxLayout;
    filters->addWidget(LblAccount);
    filters->addWidget(CboActName, 1);
    filters->addSpacing(12);
    filters->addWidget(LblMonth);
    filters->addWidget(DTPicker);
    filters->addStretch(1);
    filters->addWidget(CmdOk);
    filters->addWidget(CmdExit);
    auto* body = new QHBoxLayout;
    body->addWidget(GrdData);
    body->addWidget(MSChart, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(body, 1);
    setTabOrder(CboActName, DTPicker);
    setTabOrder(DTPicker, CmdOk);
    setTabOrder(CmdOk, GrdData);
    setTabOrder(GrdData, CmdExit);

    const auto refresh = [this] { guarded([this] { CmdOk_Click(); }); };
    connect(CboActName, &QComboBox::currentIndexChanged, this, refresh);
    connect(DTPicker, &QDateEdit::dateChanged, this, refresh);
    connect(CmdOk, &QPushButton::clicked, this, refresh);
    connect(CmdExit, &QPushButton::clicked, this, &FrmInOutTotals::CmdExit_Click);
    connect(GrdData, &FlexGrid::DblClick, this, [this](int) { guarded([this] { GrdData_DblClick(); }); });
    NameLabelledBoxes(this);
}

void FrmInOutTotals::Form_Load()
{
    ledger::FillKeyedLists(*CboActName, *LstActName, AccountStore::LiveOf(MainCls().PubLoginID()));
    {
        const QSignalBlocker quiet(DTPicker);
        DTPicker->setDate(QDate::currentDate());
    }
    ledger::PlaceWindow(this, kWidthTwips, kHeightTwips);
    // Until an account is chosen the grid lists every item of the group.
    GrdData->setRows(1);
    const recordlist::Statement items = monthtotals::Items(ItemGroup(), {});
    MainCls().SetFillGridRec(*GrdData, DbConnection.Execute(items.sql, items.params));
    setHeads(true);
    CmdOk_Click();
}

void FrmInOutTotals::setHeads(bool atLoad)
{
    const Twin& t = twinOf(kind_);
    MainCls().SetGridHead(*GrdData, {text(atLoad ? t.loadCodeHead : t.refreshCodeHead), text(t.itemHead),
                                     text(t.amountHead)});
    MainCls().SetGridColWidth(*GrdData, {0, 3000, 1500});
    GrdData->setColAlignment(ColAmount, flex::AlignRightCenter);
}

QString FrmInOutTotals::selectedAccountId() const
{
    return ledger::SelectedKey(*CboActName, *LstActName);
}

void FrmInOutTotals::CmdOk_Click()
{
    // A refresh that lets window messages run must not start itself again.
    if (refreshing_)
        return;
    refreshing_ = true;
    struct Done {
        FrmInOutTotals* w;
        ~Done()
        {
            w->GrdData->setRedraw(true);
            w->refreshing_ = false;
        }
    } done{this};

    if (CboActName->count() == 0) {
        MSChart->hide();
        return;
    }
    MSChart->show();
    if (Trim(CboActName->currentText()).isEmpty())
        return;
    GrdData->setRows(1);
    GrdData->setRedraw(false);
    FillItemTotals(DTPicker->date().toString(QStringLiteral("yyyy-MM")), selectedAccountId());
}

QStringList FrmInOutTotals::ExcludedItems(const QString& accountType) const
{
    const Twin& t = twinOf(kind_);
    const char* excluded = accountType.compare(QStringView(kCashType), Qt::CaseInsensitive) == 0 ? t.cashExcluded
                                                                                                 : t.otherExcluded;
    QStringList codes;
    for (const QString& quoted : QString::fromLatin1(excluded).split(u',', Qt::SkipEmptyParts))
        codes << quoted.trimmed().remove(u'\'');
    return codes;
}

QString FrmInOutTotals::ItemGroup() const
{
    return QString::fromUtf16(twinOf(kind_).group);
}

void FrmInOutTotals::FillItemTotals(const QString& month, const QString& accountId)
{
    if (month.isEmpty() || accountId.isEmpty()) {
        MSChart->hide();
        return;
    }
    const qint64 account = static_cast<qint64>(Value::leadingNumber(accountId));
    const QString login = MainCls().PubLoginID();
    const recordlist::Statement typeOf = monthtotals::AccountType(login, account);
    const Recordset type = DbConnection.Execute(typeOf.sql, typeOf.params);
    const QString accountType = type.RecordCount() > 0 ? MainCls().NulltoStr(type.at(0, 0)) : QString();
    const QStringList excluded = ExcludedItems(accountType);
    const recordlist::Statement itemsOf = monthtotals::Items(ItemGroup(), excluded);
    Recordset items = DbConnection.Execute(itemsOf.sql, itemsOf.params);
    // No item at all: the grid keeps its headings, the chart its last picture.
    if (items.RecordCount() == 0)
        return;
    // The refresh cut the grid to its heading row already.
    MainCls().SetFillGridRec(*GrdData, std::move(items));
    setHeads(false);

    // Every item's month total comes from one statement.
    const QHash<QString, Cents> amounts = monthtotals::ReadAmounts(login, account, month, ItemGroup(), excluded);
    totals_->Fill(
        [&amounts](const QString& code) -> std::optional<Cents> {
            const auto it = amounts.constFind(Trim(code));
            if (it == amounts.constEnd())
                return std::nullopt;
            return *it;
        },
        true);
    totals_->Draw();
}

void FrmInOutTotals::MSChart_SeriesSelected(int series)
{
    totals_->SelectItem(series);
}

void FrmInOutTotals::GrdData_DblClick()
{
    const int row = GrdData->Row();
    if (row < 1 || row >= GrdData->Rows())
        return;
    const QString code = Trim(GrdData->TextMatrix(row, ColCode));
    // The total row has no code.
    if (code.isEmpty())
        return;
    // The record list needs an account to list.
    const QString account = selectedAccountId();
    if (account.isEmpty())
        return;
    FrmDetail detail(this);
    detail.DetailClass = code;
    detail.DetailKind = QLatin1String(twinOf(kind_).kindText);
    detail.DetailActID = account;
    detail.DetailAct = CboActName->currentText();
    detail.DetailMonth = DTPicker->date().toString(QStringLiteral("yyyy-MM"));
    detail.DetailTitle = Trim(GrdData->TextMatrix(row, ColName));
    detail.Form_Load();
    detail.exec();
    CmdOk_Click();
}

void FrmInOutTotals::CmdExit_Click()
{
    placedWidget(this)->close();
}

} // namespace pellory
