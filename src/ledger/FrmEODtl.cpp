/*
 * Adds one income or expense record, or edits one, optionally as a transfer of the amount into a
 * second account. Openers take the single window from Default, set its public members and show it
 * modally. Form_Load clears per-opening state, fills the account and item lists, preselects the
 * opener's values, then calls showTransferControls and FillForm. OK runs the gatherValues checks,
 * then AddInExRecord or EditInExRecord, sets SaveOK and accepts. changeEvent replays the form
 * animation on each new activation, except when activation comes back from one of the window's own
 * message boxes.
 */
#include "ledger/FrmEODtl.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "ledger/AccountStore.h"
#include "ledger/CodeStore.h"
#include "ledger/InExWriter.h"
#include "ledger/LedgerMenus.h"
#include "platform/Accessible.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "platform/KeyFilter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace pellory {

namespace {

// The size the window opens with before it grows in.
constexpr int kWidth = 440;
constexpr int kHeight = 330;

// The item data of the selected entry; 0 with nothing selected.
qint32 selectedId(const QComboBox* cbo)
{
    return cbo->currentIndex() < 0 ? 0 : cbo->currentData().toInt();
}

QString textOf(const char* utf8)
{
    // The label table holds narrow literals, so each label is decoded as UTF-8 here.
    return QString::fromUtf8(utf8);
}

} // namespace

FrmEODtl::FrmEODtl(QWidget* parent) : DetailDialog(parent)
{
    setObjectName(QStringLiteral("FrmEODtl"));
    setWindowTitle(QStringLiteral("收支信息"));
    setModal(true);

    CboType = Named(new QComboBox(this), "CboType", "此次发生收支的类型！");
    CboActName = Named(new QComboBox(this), "CboActName", "是什么账户发生收支！");
    TxtMsum = Named(new QLineEdit(this), "TxtMsum", "此次发生的金额！");
    DTPicker = Named(new QDateEdit(this), "DTPicker", "此次收支的日期！");
    TxtRemark = Named(new QLineEdit(this), "TxtRemark", "可以让您记录有关此次收支的一些备注！");
    FrameA = Named(new QGroupBox(this), "FrameA");
    ChkOK = Named(new QCheckBox(QStringLiteral("转入以下账户"), FrameA), "ChkOK", "打勾表示此次收支的金额要转入到以下账户！");
    CboActNm = Named(new QComboBox(FrameA), "CboActNm", "此次收支转入的账户！");
    CmdOk = Named(new QPushButton(QStringLiteral("确定"), this), "CmdOk");
    CmdExit = Named(new QPushButton(QStringLiteral("取消"), this), "CmdExit");
    TxtType = Named(new QLineEdit(this), "TxtType");
    TxtType->setVisible(false);

    DTPicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DTPicker->setCalendarPopup(true);
    // Enter in the amount box moves on to the remark; it must not press a button.
    for (QPushButton* b : {CmdOk, CmdExit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    MainCls().InstallAmountFilter(TxtMsum);
    for (QComboBox* list : {CboType, CboActName, CboActNm})
        SwallowTypedKeys(list);
    TxtMsum->installEventFilter(this);
    ResetRefusedColourOnChange(TxtMsum);

    auto* boxes = new QGridLayout;
    const struct {
        const char* label;
        QWidget* box;
    } rows[] = {
        {"收支类型", CboType}, {"对应账户", CboActName}, {"发生额", TxtMsum}, {"发生日期", DTPicker}, {"说明", TxtRemark},
    };
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(textOf(r.label), this);
        // The buddy links each label to its box, so the label's mnemonic moves focus to that box.
        label->setBuddy(r.box);
        boxes->addWidget(label, row, 0);
        boxes->addWidget(r.box, row++, 1);
    }
    boxes->setColumnStretch(1, 1);

    auto* frame = new QVBoxLayout(FrameA);
    frame->addWidget(ChkOK);
    frame->addWidget(CboActNm);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdExit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(FrameA);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(kWidth, kHeight);

    // The target list is usable only while the transfer box is ticked; Form_Load and
    // readTransferState set the tick, and this link follows it.
    connect(ChkOK, &QCheckBox::toggled, CboActNm, &QWidget::setEnabled);
    connect(CmdOk, &QPushButton::clicked, this, [this] { guarded([this] { CmdOk_Click(); }); });
    connect(CmdExit, &QPushButton::clicked, this, &FrmEODtl::CmdExit_Click);
    // The target list has no label of its own, so it takes the checkbox caption as its accessible
    // name.
    CboActNm->setAccessibleName(ChkOK->text());
    NameLabelledBoxes(this);
}

FrmEODtl& FrmEODtl::Default()
{
    // QPointer goes null if the window is deleted, so the next call builds a fresh window instead
    // of returning a dangling reference. The window has no parent.
    static QPointer<FrmEODtl> shared;
    if (!shared)
        shared = new FrmEODtl;
    return *shared;
}

void FrmEODtl::Form_Load()
{
    beginLoad();
    // Nothing of an earlier opening may reach this one.
    SaveOK = false;
    rowFound_ = false;
    ownBoxActive_ = false;
    ChkOK->setChecked(false);
    CboActNm->setEnabled(false);
    // The target list is refilled only for transfer items, so for any other item it stays empty
    // this opening.
    CboActNm->clear();
    // Restores the amount box colour in case refuse coloured it during an earlier opening.
    SetSystemColour(TxtMsum);
    resize(kWidth, kHeight);

    MainCls().FormAnimB4(this);
    MainCls().IniCboWithID(*CboActName, AccountStore::LiveOf(MainCls().PubLoginID()));
    // Entry records pick their items from code group 80; every other kind picks from 90.
    const QString group = RecordKindOf(InOutKind) == RecordKind::Entry ? QStringLiteral("80") : QStringLiteral("90");
    MainCls().IniCboWithID(*CboType, CodeStore::Live(group));
    TxtMsum->selectAll();
    // FillForm sets the date again, and for an edit it uses the stored date.
    DTPicker->setDate(QDate::currentDate());
    MainCls().setCbo(*CboActName, Value(AccountName));
    MainCls().setCbo(*CboType, Value(ClassName));
    // This must follow the account preselection above, because for a transfer item the target list
    // is built from the account text selected here. It must also precede FillForm, which can hide
    // or show the transfer frame again from the stored row's own item.
    showTransferControls();
    FillForm();
    // In add mode both account and item stay as the opener preselected them.
    if (EditMode == 0) {
        // The opener fixed account and item.
        CboActName->setEnabled(false);
        CboType->setEnabled(false);
    } else {
        CboActName->setEnabled(true);
        // A transfer keeps its item: its partner's item follows from it.
        CboType->setEnabled(!IsTransferItem(selectedId(CboType)));
    }
    // Focus lands on the amount with its text selected, so typing replaces the 0.00 directly.
    TxtMsum->setFocus();
    TxtMsum->selectAll();
}

void FrmEODtl::showTransferControls()
{
    const int code = static_cast<int>(MainCls().NulltoInt(Value(ClassCode)));
    if (code == inexitem::WithdrawOut)
        // Cash is withdrawn into a cash account only.
        MainCls().IniCboWithID(*CboActNm, AccountStore::LiveOf(MainCls().PubLoginID(), true));
    else if (IsTransferItem(code))
        MainCls().IniCboWithID(*CboActNm, AccountStore::LiveOf(MainCls().PubLoginID(), false, CboActName->currentText()));
    // Visibility here follows the opener's item code; for an edit, FillForm then corrects it from
    // the row's own item.
    const bool shown = IsTransferItem(code);
    ChkOK->setVisible(shown);
    FrameA->setVisible(shown);
}

void FrmEODtl::FillForm()
{
    // The add defaults are set first, so a bad id or a missing row leaves an empty form with
    // rowFound_ false, and gatherValues then refuses to save it in edit mode.
    DTPicker->setDate(QDate::currentDate());
    TxtMsum->setText(QStringLiteral("0.00"));
    TxtRemark->clear();
    rowFound_ = false;
    if (EditMode == 0)
        return;

    bool ok = false;
    const qint32 id = DtlID.trimmed().toInt(&ok);
    if (!ok)
        return;
    const Recordset rs = inexlists::OwnRecord(id);
    if (rs.RecordCount() == 0)
        return;
    rowFound_ = true;
    const QDate date = QDate::fromString(MainCls().NulltoStr(rs.at(0, "OcurrDate")), QStringLiteral("yyyy-MM-dd"));
    DTPicker->setDate(date.isValid() ? date : QDate::currentDate());
    // The stored integer amount is turned into display text by FormatAmount; saving parses it back
    // with ParseCents.
    TxtMsum->setText(MainCls().FormatAmount(MainCls().NulltoInt(rs.at(0, "OcurrAmount"))));
    // Account and item are selected by their item data ids, not by name.
    MainCls().SetCboItemData(*CboActName, static_cast<qint32>(rs.at(0, "CorrActCode").toInt64()));
    const int itemCode = static_cast<int>(MainCls().NulltoInt(rs.at(0, "ClassID")));
    MainCls().SetCboItemData(*CboType, itemCode);
    // The row's own item decides whether the transfer controls show, overriding what
    // showTransferControls did.
    if (IsTransferItem(itemCode)) {
        readTransferState(rs.at(0, "BakAct"));
    } else {
        ChkOK->setVisible(false);
        FrameA->setVisible(false);
    }
    TxtRemark->setText(MainCls().NulltoStr(rs.at(0, "Abstract")));
}

void FrmEODtl::readTransferState(const Value& target)
{
    ChkOK->setVisible(true);
    FrameA->setVisible(true);
    const QString text = ClsMainBase::NulltoStr(target);
    // An empty or "0" target means no transfer. For example, a NULL BakAct reads as empty and
    // leaves the box unticked, while 17 ticks it and selects account 17.
    if (!text.isEmpty() && text != u"0") {
        ChkOK->setChecked(true);
        MainCls().SetCboItemData(*CboActNm, static_cast<qint32>(target.toInt64()));
    } else {
        // Index -1 leaves no target selected; unticking then disables the list through the toggled
        // connection.
        CboActNm->setCurrentIndex(-1);
        ChkOK->setChecked(false);
    }
}

bool FrmEODtl::refuse(QWidget* box, const QString& text)
{
    if (box) {
        box->setFocus();
        // Only the amount box takes the refused colour; a change to it resets the colour, and so
        // does Form_Load.
        if (box == TxtMsum)
            SetBoxColour(box, kRefusedColour);
    }
    MsgBox(text, mb::Exclamation);
    // Always false, so a check can end with return refuse(...).
    return false;
}

bool FrmEODtl::gatherValues(InExValues& v)
{
    // Editing a row that has vanished is refused before any other check.
    if (EditMode != 0 && !rowFound_)
        return refuse(nullptr, QStringLiteral("要修改的收支记录已不存在，不能保存！"));
    // Whole cents as typed: "0.125" is refused like any other text that is
    // no amount of money.
    const std::optional<Cents> amount = ParseCents(TxtMsum->text());
    // ParseCents gives nullopt for text that is no amount, such as 0.125 or letters.
    if (!amount)
        return refuse(TxtMsum, QStringLiteral("请输入正确的收支发生额!"));
    if (*amount == 0)
        return refuse(TxtMsum, QStringLiteral("请输入收支发生额!"));
    // The account is checked by its visible text; an empty text means no account is chosen.
    if (CboActName->currentText().trimmed().isEmpty())
        return refuse(CboActName, QStringLiteral("请选择一个对应账户!"));
    if (CboType->currentIndex() < 0)
        return refuse(CboType, QStringLiteral("请选择一个收支类型!"));

    v.kind = RecordKindOf(InOutKind);
    v.itemCode = selectedId(CboType);
    v.amount = *amount;
    v.account = selectedId(CboActName);
    v.date = DTPicker->date();
    v.remark = TxtRemark->text();
    // A checkbox that is hidden but still ticked from an earlier state does not count as a
    // transfer.
    v.transfer = ChkOK->isChecked() && !ChkOK->isHidden();
    // Read even when there is no transfer; it is 0 with no target selected.
    v.target = selectedId(CboActNm);
    // Same currency means a rate of 1; only the currency branch below changes it.
    v.rate = 1;
    if (!v.transfer)
        return true;

    if (CboActNm->currentIndex() < 0)
        return refuse(CboActNm, QStringLiteral("请选择一个转入账户!"));
    // Transferring into the account the money comes from is refused.
    if (v.target == v.account)
        return refuse(CboActNm, QStringLiteral("不能从同一个账户转到同一个账户！"));
    // ChkBillType false means the two accounts hold different currencies.
    if (!MainCls().ChkBillType(v.account, v.target)) {
        const int answer = MsgBox(QStringLiteral("两个账户的币种不一样，是否按汇率对换转账？\n点<否>请重新选择相同币种的账户。"),
                                  mb::YesNo + mb::Question);
        // No returns false without a message, so the user can pick another account.
        if (answer != mb::Yes)
            return false;
        // The rate converts the source account's currency into the target's. The check below is
        // written as !(rate > 0) so that a NaN rate is refused too.
        v.rate = MainCls().GetBillRate(MainCls().GetBillType(v.account), MainCls().GetBillType(v.target));
        // Without a live price on both sides the money would leave the source
        // and arrive nowhere.
        if (!(v.rate > 0))
            return refuse(CboActNm, QStringLiteral("两个账户的币种之间没有有效的汇率，不能转账！"));
        // Converted beyond what any ledger holds, the amount is no real one;
        // converted to less than a cent, the money would leave the source
        // and arrive as nothing.
        const std::optional<Cents> converted = ConvertedCents(v.amount, v.rate);
        // nullopt means the converted amount left the range a ledger can hold.
        if (!converted)
            return refuse(TxtMsum, QStringLiteral("请输入正确的收支发生额!"));
        if (*converted <= 0)
            return refuse(TxtMsum, QStringLiteral("按汇率折算后转入的金额不足 0.01，不能转账！"));
    }
    return true;
}

void FrmEODtl::CmdOk_Click()
{
    // A second click while a box of this save is up must not save twice.
    saveOnce([this] {
        InExValues v;
        if (!gatherValues(v))
            return;
        try {
            // The database work happens only after every check in gatherValues has passed.
            if (EditMode == 0)
                AddInExRecord(v);
            else
                EditInExRecord(DtlID.trimmed().toInt(), v);
        } catch (const RecordMissing&) {
            // The row was deleted after the form was filled. Clearing rowFound_ makes gatherValues
            // refuse any further click without touching the database.
            rowFound_ = false;
            refuse(nullptr, QStringLiteral("要修改的收支记录已不存在，不能保存！"));
            return;
        }
        MsgBox(QStringLiteral("保存成功！"), mb::Information);
        // SaveOK is set before accept, so the opener's exec already sees it when it returns.
        SaveOK = true;
        accept();
    });
}

void FrmEODtl::CmdExit_Click()
{
    // Cancelling always reports no save, even after an earlier opening saved.
    SaveOK = false;
    reject();
}

void FrmEODtl::changeEvent(QEvent* event)
{
    DetailDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow()) {
        // A message box over this window takes the activation for a moment;
        // getting it back is not a new activation.
        for (QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget()) {
            if (w->parentWidget() == this) {
                ownBoxActive_ = true;
                break;
            }
        }
        return;
    }
    // exchange reads and clears the flag in one step, so only the first reactivation after the box
    // is skipped.
    if (std::exchange(ownBoxActive_, false))
        return;
    // Every other activation, including the first after showing, replays the animation.
    MainCls().FormAnim(this);
}

bool FrmEODtl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TxtMsum && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in the amount box jumps to the remark and is consumed, so it never reaches the
        // dialog's own key handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            TxtRemark->setFocus();
            return true;
        }
    }
    return DetailDialog::eventFilter(watched, event);
}

} // namespace pellory
