#include "ledger/FrmSUM.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "ledger/AccountStore.h"
#include "ledger/CodeStore.h"
#include "ledger/LedgerMenus.h"
#include "ledger/RecordListStore.h"
#include "platform/Amount.h"
#include "platform/Application.h"
#include "platform/FlexGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <algorithm>

namespace pellory {

namespace {

// The size the window opens with, in twips.
constexpr int kWidthTwips = 10500;
constexpr int kHeightTwips = 7200;

// Typing in the remark box lists once the keys pause this long, so a fast
// typist does not wait for a list per key; the list is always the one of the
// final text.
constexpr int kRemarkPauseMs = 200;

// The most characters of a remark filter that the engine takes in every
// case. It refuses a LIKE pattern longer than its limit in bytes ("pattern
// too complex"); the pattern is the filter in UTF-8, where a character takes
// at most three bytes per UTF-16 unit (an escaped "%", "_" or "\" two), with
// a "%" on each side.
int remarkFilterMaxLength()
{
    // The engine's own default, for a list made before the file is open.
    int bytes = 50000;
    if (DbConnection.IsOpen())
        bytes = sqlite3_limit(DbConnection.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    return std::max(0, (bytes - 2) / 3);
}

const QStringList& kindTexts()
{
    static const QStringList texts{QStringLiteral("收入"), QStringLiteral("支出")};
    return texts;
}

constexpr const char* kDateTip = "选择需要查看的日期段！";

// The index of the first entry of keys whose text is key; -1 when none is.
int indexOfKey(const QListWidget& keys, const QString& key)
{
    const QString wanted = Trim(key);
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < keys.count(); ++i)
        if (Trim(keys.item(i)->text()) == wanted)
            return i;
    return -1;
}

// Selects entry index (or nothing, for -1) in a list of names and its keys.
void selectKeyed(QComboBox& names, QListWidget& keys, int index)
{
    names.setCurrentIndex(index);
    if (index >= 0)
        keys.setCurrentRow(index);
    else
        keys.setCurrentRow(-1);
}

} // namespace

FrmSUM::FrmSUM(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmSUM"));
    setWindowTitle(QStringLiteral("账户收支明细"));

    DTB = ledger::NewQueryDateBox(this, "DTB", kDateTip);
    DTE = ledger::NewQueryDateBox(this, "DTE", kDateTip);
    LblDate = NewBuddyLabel(this, "LblDate", QStringLiteral("日期段"), DTB);
    LblDateTo = NewBuddyLabel(this, "LblDateTo", QStringLiteral("至"), DTE);
    CboClass = Named(new QComboBox(this), "CboClass", "选择需要查看的收支项目！");
    CboClass->setMinimumContentsLength(12);
    LblClass = NewBuddyLabel(this, "LblClass", QStringLiteral("收支项目"), CboClass);
    LstClass = Named(new QListWidget(this), "LstClass");
    LstClass->hide();
    ChkACT = Named(new QCheckBox(this), "ChkACT", "去掉方框中的小勾表示选择全部账户！");
    ChkACT->setAccessibleName(QStringLiteral("只看所选账户"));
    ChkACT->setChecked(true);
    CboActName = Named(new QComboBox(this), "CboActName",
                               "选择需要查看收支明细的账户名称，去掉左边方框中的小勾表示选择全部账户！");
    CboActName->setMinimumContentsLength(10);
    LblAccount = NewBuddyLabel(this, "LblAccount", QStringLiteral("账户"), CboActName);
    LstActName = Named(new QListWidget(this), "LstActName");
    LstActName->hide();
    CboEnOut = Named(new QComboBox(this), "CboEnOut", "选择需要查看的收支类别！");
    LblEnOut = NewBuddyLabel(this, "LblEnOut", QStringLiteral("收支"), CboEnOut);
    LstEnOut = Named(new QListWidget(this), "LstEnOut");
    LstEnOut->hide();
    TxtRemark = Named(new QLineEdit(this), "TxtRemark", "您可以填上用来查找匹配的收支明细记录！");
    TxtRemark->setMaxLength(remarkFilterMaxLength());
    LblRemark = NewBuddyLabel(this, "LblRemark", QStringLiteral("收支说明"), TxtRemark);
    CmdOk = Named(new QPushButton(QStringLiteral("查询(&Q)"), this), "CmdOk");
    CmdExit = Named(new QPushButton(QStringLiteral("退出(&X)"), this), "CmdExit");
    CmdOk->setAutoDefault(true);
    CmdExit->setAutoDefault(true);
    GrdData = Named(new FlexGrid(this), "GrdData", "列表显示符合查询条件的收支明细记录！");
    GrdData->verticalHeader()->setDefaultSectionSize(GrdData->fontMetrics().height() + 8);

    auto* filters = new QGridLayout;
    filters->addWidget(LblDate, 0, 0);
    auto* dates = new QHBoxLayout;
    dates->addWidget(DTB);
    dates->addWidget(LblDateTo);
    dates->addWidget(DTE);
    dates->addStretch(1);
    filters->addLayout(dates, 0, 1);
    filters->addWidget(LblEnOut, 0, 2);
    filters->addWidget(CboEnOut, 0, 3);
    auto* account = new QHBoxLayout;
    account->addWidget(ChkACT);
    account->addWidget(LblAccount);
    filters->addLayout(account, 1, 0);
    filters->addWidget(CboActName, 1, 1);
    filters->addWidget(LblClass, 1, 2);
    filters->addWidget(CboClass, 1, 3);
    filters->addWidget(LblRemark, 2, 0);
    filters->addWidget(TxtRemark, 2, 1, 1, 3);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdExit);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(filters, 1);
    top->addSpacing(12);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GrdData, 1);
    setTabOrder(DTB, DTE);
    setTabOrder(DTE, CboEnOut);
    setTabOrder(CboEnOut, ChkACT);
    setTabOrder(ChkACT, CboActName);
    setTabOrder(CboActName, CboClass);
    setTabOrder(CboClass, TxtRemark);
    setTabOrder(TxtRemark, CmdOk);
    setTabOrder(CmdOk, GrdData);
    setTabOrder(GrdData, CmdExit);

    remarkTimer_ = new QTimer(this);
    remarkTimer_->setSingleShot(true);
    remarkTimer_->setInterval(kRemarkPauseMs);

    const auto list = [this] { guarded([this] { CmdOk_Click(); }); };
    connect(CboActName, &QComboBox::currentIndexChanged, this, [this, list](int index) {
        LstActName->setCurrentRow(index);
        list();
    });
    connect(CboClass, &QComboBox::currentIndexChanged, this, [this, list](int index) {
        LstClass->setCurrentRow(index);
        list();
    });
    connect(CboEnOut, &QComboBox::currentIndexChanged, this, [this, list](int index) {
        LstEnOut->setCurrentRow(index);
        list();
    });
    connect(ChkACT, &QCheckBox::toggled, this, list);
    connect(DTB, &QDateEdit::dateChanged, this, list);
    connect(DTE, &QDateEdit::dateChanged, this, list);
    connect(TxtRemark, &QLineEdit::textChanged, remarkTimer_, qOverload<>(&QTimer::start));
    connect(TxtRemark, &QLineEdit::returnPressed, this, list);
    connect(remarkTimer_, &QTimer::timeout, this, list);
    connect(CmdOk, &QPushButton::clicked, this, list);
    connect(CmdExit, &QPushButton::clicked, this, &FrmSUM::CmdExit_Click);
}

void FrmSUM::Form_Load()
{
    ledger::PlaceWindow(this, kWidthTwips, kHeightTwips);
    const QString login = MainCls().PubLoginID();
    {
        // The lists fill and the preset applies as a whole: one list at the
        // end, not one per control that changes on the way.
        const QSignalBlocker b1(DTB), b2(DTE), b3(CboClass), b4(CboEnOut), b5(ChkACT), b6(CboActName);
        const QDate today = QDate::currentDate();
        DTB->setDate(ClsMainBase::MonFirstDay(today));
        DTE->setDate(today);

        ledger::FillKeyedLists(*CboActName, *LstActName, AccountStore::LiveOf(login));

        CboEnOut->clear();
        LstEnOut->clear();
        CboEnOut->addItems(kindTexts());
        LstEnOut->addItems({QStringLiteral("80"), QStringLiteral("90")});
        CboEnOut->setCurrentIndex(-1);

        CboClass->clear();
        LstClass->clear();
        const Recordset items = CodeStore::Live(QString());
        MessagePump pump;
        for (int r = 0; r < items.RecordCount(); ++r) {
            pump.run();
            const QString code = MainCls().NulltoStr(items.at(r, 0));
            CboClass->addItem(kindTexts().at(code.startsWith(QStringLiteral("80")) ? 0 : 1) + u'\t'
                              + MainCls().NulltoStr(items.at(r, 1)));
            LstClass->addItem(code);
        }
        CboClass->setCurrentIndex(-1);

        MainCls().SetCboHeight(*CboClass, 270);
        MainCls().SetComboWidth(*CboClass, 200);
        MainCls().SetCboHeight(*CboActName, 150);

        GrdData->setRows(1);
        MainCls().SetGridHead(*GrdData, {QString(), QStringLiteral("收支项目"), QStringLiteral("发生额"),
                                         QStringLiteral("对应账户"), QStringLiteral("发生日期"), QStringLiteral("说明")});
        MainCls().SetGridColWidth(*GrdData, {0, 1400, 1200, 1500, 1500, 3200});

        if (SumPreset)
            applyPreset();
    }
    if (!SumPreset)
        CmdOk_Click();
}

void FrmSUM::applyPreset()
{
    ChkACT->setChecked(SumByAct);
    selectKeyed(*CboClass, *LstClass, indexOfKey(*LstClass, SumClass));
    // An account the preset names that is gone selects nothing, so that
    // no other account's records are listed in its place.
    if (SumByAct)
        selectKeyed(*CboActName, *LstActName, indexOfKey(*LstActName, SumActID));
    const QDate begin = QDate::fromString(Trim(SumDateB), QStringLiteral("yyyy-MM-dd"));
    const QDate end = QDate::fromString(Trim(SumDateE), QStringLiteral("yyyy-MM-dd"));
    if (begin.isValid())
        DTB->setDate(begin);
    if (end.isValid())
        DTE->setDate(end);
}

bool FrmSUM::gatherFilter(RecordFilter& f) const
{
    if (CboActName->count() == 0 || CboClass->count() == 0)
        return false;
    f.login = MainCls().PubLoginID();
    if (ChkACT->isChecked()) {
        bool ok = false;
        const qint64 id = Trim(ledger::SelectedKey(*CboActName, *LstActName)).toLongLong(&ok);
        // Only the chosen account, and none is chosen: nothing to list.
        if (!ok)
            return false;
        f.account = id;
    }
    const int item = CboClass->currentIndex();
    if (item >= 0 && item < LstClass->count())
        f.itemCode = Trim(LstClass->item(item)->text());
    const int kind = CboEnOut->currentIndex();
    if (kind >= 0 && kind < LstEnOut->count())
        f.kindGroup = LstEnOut->item(kind)->text();
    f.begin = DTB->date();
    f.end = DTE->date();
    f.remark = TxtRemark->text();
    return true;
}

recordlist::Statement FrmSUM::ListStatement() const
{
    RecordFilter filter;
    return gatherFilter(filter) ? recordlist::List(filter) : recordlist::Statement{};
}

void FrmSUM::CmdOk_Click()
{
    remarkTimer_->stop();
    // Filling a long list lets window messages run; a change made meanwhile
    // lists again once this list is done, never inside it.
    listing_.Run([this] { listOnce(); }, [this] { GrdData->setRedraw(true); });
}

void FrmSUM::listOnce()
{
    if (DTE->date() < DTB->date()) {
        const QSignalBlocker b1(DTB), b2(DTE);
        const QDate today = QDate::currentDate();
        DTB->setDate(today);
        DTE->setDate(today);
    }
    GrdData->setRows(1);
    RecordFilter filter;
    if (!gatherFilter(filter))
        return;
    GrdData->setRedraw(false);
    ++queries_;
    // Rows go into the grid as the engine returns them: a long list is not
    // held a second time as a record set. The total is that of the amounts
    // as they arrive, each counted to its cent, so nothing reads the grid
    // back.
    const recordlist::Statement list = recordlist::List(filter);
    CentSum total;
    MainCls().SetFillGridQuery(*GrdData, list.sql, list.params, [&total](const ClsMainGrids::RowFields& field) {
        total.add(MainCls().NulltoInt(field(ColAmount - 1)));
    });
    if (GrdData->Rows() <= 1)
        return;
    GrdData->AddItem(QStringLiteral("\t\t合计\t") + FormatCents(total.cents()));
    GrdData->gridModel()->setCellAlignment(GrdData->Rows() - 1, ColItem, flex::AlignCenterCenter);
}

void FrmSUM::CmdExit_Click()
{
    placedWidget(this)->close();
}

} // namespace pellory
