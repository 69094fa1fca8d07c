/*
 * Builds the income or the expense wizard from one layout, with the texts, the item group and the
 * kind text taken from the Twin that the record kind picks. Form_Load fills the account names and
 * their hidden ids from the signed-in user's live accounts, sets the month to today, places the
 * window, and fills the items of the kind's code group. OK hands the chosen item's name and code,
 * the kind text and the account name to the one shared record window for a new record. The wizard
 * closes only when that window reports a save.
 */
#include "ledger/FrmWizardInOut.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "ledger/AccountStore.h"
#include "ledger/CodeStore.h"
#include "ledger/FrmEODtl.h"
#include "ledger/InExWriter.h"
#include "ledger/LedgerMenus.h"
#include "platform/Accessible.h"
#include "platform/Application.h"
#include "platform/KeyFilter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellory {

namespace {

// What the income and the expense wizard differ in.
struct Twin {
    const char* objectName;
    const char* caption;
    const char* heading;
    // Indexed by step, as the constructor reads them: 0 the account, 1 the month, 2 the item.
    const char* steps[3];
    const char* tips[3];
    // The code group that Form_Load passes to CodeStore::Live, so the third step lists only this
    // kind's items.
    const char16_t* group;
    // Passed to the record window as InOutKind by CmdOk_Click.
    const char* kindText;
};

constexpr Twin kEntryTwin{
    .objectName = "FrmWizard_entry",
    .caption = "账户收入向导",
    .heading = "账户收入",
    .steps = {"1.请选择发生资金收入的账户", "2.请选择发生资金收入的年月", "3.请选择发生资金收入的项目"},
    .tips = {"请选择发生资金收入的账户", "请选择发生资金收入的年月", "请选择发生资金收入的项目"},
    .group = codegroup::Income,
    .kindText = "ENTRY",
};

constexpr Twin kOutTwin{
    .objectName = "FrmWizard_Out",
    .caption = "账户支出信息",
    .heading = "账户支出",
    .steps = {"1.请选择发生资金支出的账户", "2.请选择发生资金支出的年月", "3.请选择发生资金支出的项目"},
    .tips = {"请选择发生资金支出的账户", "请选择发生资金支出的年月", "请选择发生资金支出的项目"},
    .group = codegroup::Expense,
    .kindText = "OUT",
};

const Twin& twinOf(RecordKind kind)
{
    // Every kind other than Entry gets the expense texts and group.
    return kind == RecordKind::Entry ? kEntryTwin : kOutTwin;
}

// The size the window opens with, in twips.
constexpr int kWidthTwips = 5400;
constexpr int kHeightTwips = 4500;

QLabel* stepLabel(QWidget* parent, const char* name, const char* text)
{
    auto* label = Named(new QLabel(QString::fromUtf8(text), parent), name);
    // Wrapped, so a long step text breaks inside the group box instead of widening it.
    label->setWordWrap(true);
    return label;
}

} // namespace

FrmWizardInOut::FrmWizardInOut(RecordKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    const Twin& t = twinOf(kind);
    setObjectName(QLatin1String(t.objectName));
    setWindowTitle(QString::fromUtf8(t.caption));

    FraA = Named(new QGroupBox(QString::fromUtf8(t.heading), this), "FraA");
    LblA = stepLabel(FraA, "LblA", t.steps[0]);
    CboActName = Named(new QComboBox(FraA), "CboActName", t.tips[0]);
    LstActName = Named(new QListWidget(FraA), "LstActName");
    // Never shown; its rows pair each account name with its id, in the same order.
    LstActName->hide();
    LblB = stepLabel(FraA, "LblB", t.steps[1]);
    DTPicker = Named(new QDateEdit(FraA), "DTPicker", t.tips[1]);
    // Only the year and month are shown, matching the second step's question.
    DTPicker->setDisplayFormat(QStringLiteral("yyyy-MM"));
    DTPicker->setCalendarPopup(true);
    Label1 = stepLabel(FraA, "Label1", t.steps[2]);
    CboItem = Named(new QComboBox(FraA), "CboItem", t.tips[2]);
    LstItem = Named(new QListWidget(FraA), "LstItem");
    LstItem->hide();
    LblA->setBuddy(CboActName);
    LblB->setBuddy(DTPicker);
    Label1->setBuddy(CboItem);
    CmdOk = Named(new QPushButton(QStringLiteral("确定(&O)"), this), "CmdOk");
    CmdExit = Named(new QPushButton(QStringLiteral("退出(&X)"), this), "CmdExit");
    // Enter on a focused button presses it, as in a dialog.
    CmdOk->setAutoDefault(true);
    CmdExit->setAutoDefault(true);
    // Enter in a step moves on to the next one and from the last to OK.
    for (QWidget* box : {static_cast<QWidget*>(CboActName), static_cast<QWidget*>(DTPicker),
                         static_cast<QWidget*>(CboItem)})
        InstallEnterMovesOn(box);
    SwallowTypedKeys(CboActName);
    SwallowTypedKeys(CboItem);

    auto* steps = new QVBoxLayout(FraA);
    steps->addWidget(LblA);
    steps->addWidget(CboActName);
    steps->addSpacing(6);
    steps->addWidget(LblB);
    steps->addWidget(DTPicker);
    steps->addSpacing(6);
    steps->addWidget(Label1);
    steps->addWidget(CboItem);
    steps->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FraA, 1);
    layout->addLayout(buttons);
    setTabOrder(CboActName, DTPicker);
    setTabOrder(DTPicker, CboItem);
    setTabOrder(CboItem, CmdOk);
    setTabOrder(CmdOk, CmdExit);

    connect(CmdOk, &QPushButton::clicked, this, [this] { guarded([this] { CmdOk_Click(); }); });
    connect(CmdExit, &QPushButton::clicked, this, &FrmWizardInOut::CmdExit_Click);
    NameLabelledBoxes(this);
}

void FrmWizardInOut::Form_Load()
{
    const Twin& t = twinOf(kind_);
    // Names and ids are filled together, so a row in the combo and the same row in the hidden list
    // belong together.
    ledger::FillKeyedLists(*CboActName, *LstActName, AccountStore::LiveOf(MainCls().PubLoginID()));
    DTPicker->setDate(QDate::currentDate());
    ledger::PlaceWindow(this, kWidthTwips, kHeightTwips);
    ledger::FillKeyedLists(*CboItem, *LstItem, CodeStore::Live(QString::fromUtf16(t.group)));
    // Focus starts on the first step, so Enter walks through the steps from there.
    CboActName->setFocus();
}

void FrmWizardInOut::CmdOk_Click()
{
    // The record window is one shared instance, so each field it reads is set here before it
    // opens: edit mode 0 and a cleared detail id for a new record.
    FrmEODtl& w = FrmEODtl::Default();
    w.EditMode = 0;
    w.DtlID.clear();
    w.ClassName = Trim(CboItem->currentText());
    w.ClassCode = ledger::SelectedKey(*CboItem, *LstItem);
    w.InOutKind = QLatin1String(twinOf(kind_).kindText);
    w.AccountName = CboActName->currentText();
    // Blocks until the record window closes.
    w.exec();
    // A cancelled or failed save leaves the wizard open with its choices intact.
    if (w.SaveOK)
        CmdExit_Click();
}

void FrmWizardInOut::CmdExit_Click()
{
    placedWidget(this)->close();
}

} // namespace pellory
