/*
 * Builds the account dialog's boxes and its three code lists in the constructor, then on first
 * show fills each combo with its live codes and, when AccountID names an account, loads that
 * account into the boxes. Each combo is paired with a hidden list that holds the codes in the same
 * order, so a combo's index reads the code at the same row of its list. OK checks the name, the
 * number and the balance, gathers an AccountFields, and either adds it under the login's id or
 * updates the account by its id. done, which accept and reject both reach, clears AccountID and
 * the remembered balance, so a reused dialog starts empty.
 */
#include "ledger/FrmAccountInfo.h"

#include "platform/DbCause.h"
#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "core/ModMain.h"
#include "ledger/AccountStore.h"
#include "ledger/CodeStore.h"
#include "ledger/ModFunction.h"
#include "platform/Accessible.h"
#include "platform/Amount.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace pellory {

namespace {

// The single format the date box shows and the opening date is both read from and saved in, so a
// stored date round-trips unchanged.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// A combo of names and its hidden list of codes, entry for entry.
void fillPair(QComboBox* cbo, QListWidget* lst, const QString& group)
{
    // Both are cleared first, so filling again keeps the pair the same length and in step.
    cbo->clear();
    lst->clear();
    const Recordset rs = CodeStore::Live(group);
    // Row r gives its code (field 0) to the list and its name (field 1) to the combo, so index r
    // means the same entry in both.
    for (int r = 0; r < rs.RecordCount(); ++r) {
        lst->addItem(ModMain::NulltoTrimStr(rs.at(r, 0)));
        cbo->addItem(ModMain::NulltoTrimStr(rs.at(r, 1)));
    }
    // An empty group leaves both empty with no current entry, and selectedCode then returns an
    // empty string.
    if (cbo->count() > 0) {
        cbo->setCurrentIndex(0);
        lst->setCurrentRow(0);
    }
}

// Selects the entry of a code. Two codes may share a name, so the entry is
// found by its code; a code deleted since the account was made is no longer
// offered, so it is added back and stays the account's.
void selectCode(QComboBox* cbo, QListWidget* lst, const QString& code)
{
    // Compared without regard to case, so a stored code that differs only in case still finds its
    // entry.
    for (int i = 0; i < lst->count(); ++i) {
        if (lst->item(i)->text().compare(code, Qt::CaseInsensitive) == 0) {
            cbo->setCurrentIndex(i);
            return;
        }
    }
    // An empty code that matches no entry adds nothing, and the first entry fillPair selected
    // stays chosen.
    if (code.isEmpty())
        return;
    // The code goes to the list and its name to the combo at the same index, which keeps the pair
    // aligned; with 3 live codes, the restored one becomes entry 3 and is selected.
    lst->addItem(code);
    cbo->addItem(CodeStore::NameOf(code));
    cbo->setCurrentIndex(cbo->count() - 1);
}

QString selectedCode(const QComboBox* cbo, const QListWidget* lst)
{
    // Reads the list row at the combo's index, not the list's current row; an index of -1 or one
    // past the list gives an empty code.
    const int i = cbo->currentIndex();
    return i >= 0 && i < lst->count() ? lst->item(i)->text() : QString();
}

} // namespace

FrmAccountInfo::FrmAccountInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAccountInfo"));
    setWindowTitle(QStringLiteral("账户信息"));
    setModal(true);

    TxtAName = Named(new QLineEdit(this), "TxtAName");
    CboAccountType = Named(new QComboBox(this), "CboAccountType");
    LstAccountType = Named(new QListWidget(this), "LstAccountType");
    CboBank = Named(new QComboBox(this), "CboBank");
    LstBank = Named(new QListWidget(this), "LstBank");
    TxtAccount = Named(new QLineEdit(this), "TxtAccount");
    CboBill = Named(new QComboBox(this), "CboBill");
    LstBill = Named(new QListWidget(this), "LstBill");
    DTPsDate = Named(new QDateEdit(this), "DTPsDate");
    TxtPerson = Named(new QLineEdit(this), "TxtPerson");
    TxtMsum = Named(new QLineEdit(this), "TxtMsum");
    TxtRemark = Named(new QLineEdit(this), "TxtRemark");
    CmdOk = Named(new QPushButton(QStringLiteral("确定"), this), "CmdOk");
    CmdExit = Named(new QPushButton(QStringLiteral("退出"), this), "CmdExit");

    DTPsDate->setDisplayFormat(kDateFormat);
    DTPsDate->setCalendarPopup(true);
    MainCls().InstallAmountFilter(TxtMsum);
    for (QWidget* box : {static_cast<QWidget*>(TxtAName), static_cast<QWidget*>(TxtAccount),
                         static_cast<QWidget*>(DTPsDate), static_cast<QWidget*>(TxtPerson),
                         static_cast<QWidget*>(TxtMsum), static_cast<QWidget*>(TxtRemark)})
        InstallEnterMovesOn(box);
    const std::pair<QComboBox*, QListWidget*> pairs[] = {
        {CboAccountType, LstAccountType}, {CboBank, LstBank}, {CboBill, LstBill}};
    for (const auto& [cbo, lst] : pairs) {
        lst->setVisible(false);
        // The lists offer their entries only; typing chooses nothing.
        InstallEnterMovesOn(cbo, true);
        // The guard skips the -1 that a cleared combo reports, which has no row to select.
        connect(cbo, &QComboBox::currentIndexChanged, lst, [lst = lst](int i) {
            if (i >= 0 && i < lst->count())
                lst->setCurrentRow(i);
        });
    }
    ResetRefusedColourOnChange(TxtMsum);
    for (QLineEdit* box : {TxtAName, TxtAccount}) {
        ResetRefusedColourOnChange(box);
        // OK starts disabled in Form_Load, and typing in the name or the number box enables it.
        connect(box, &QLineEdit::textChanged, CmdOk, [this] { CmdOk->setEnabled(true); });
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("账号名称"), TxtAName);
    form->addRow(QStringLiteral("账号类型"), CboAccountType);
    form->addRow(QStringLiteral("开户银行"), CboBank);
    form->addRow(QStringLiteral("账    号"), TxtAccount);
    form->addRow(QStringLiteral("币    种"), CboBill);
    form->addRow(QStringLiteral("开户日期"), DTPsDate);
    form->addRow(QStringLiteral("开户人员"), TxtPerson);
    form->addRow(QStringLiteral("当前余额"), TxtMsum);
    form->addRow(QStringLiteral("说    明"), TxtRemark);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(400, 320);

    connect(CmdOk, &QPushButton::clicked, this, &FrmAccountInfo::CmdOk_Click);
    connect(CmdExit, &QPushButton::clicked, this, &FrmAccountInfo::CmdExit_Click);
    NameLabelledBoxes(this);
}

void FrmAccountInfo::Form_Load()
{
    // Runs once per dialog object, because showEvent calls it again; the flag keeps a second call
    // from refilling the lists and overwriting what the opener or the user set.
    if (loaded_)
        return;
    loaded_ = true;
    // OpMode must be set before this runs; a new account gets the login name as its holder.
    if (OpMode == u"AddNew")
        TxtPerson->setText(MainCls().PubLoginName());
    // Today is the default; loadAccount replaces it only with a stored date that parses.
    DTPsDate->setDate(QDate::currentDate());
    CmdOk->setEnabled(false);
    fillPair(CboAccountType, LstAccountType, QString::fromUtf16(codegroup::AccountType));
    fillPair(CboBank, LstBank, QString::fromUtf16(codegroup::Bank));
    fillPair(CboBill, LstBill, QString::fromUtf16(codegroup::Currency));
    // The lists are filled before loadAccount, so selectCode can find the account's codes in them.
    if (!Trim(AccountID).isEmpty())
        loadAccount();
    MainCls().FormAnimB4(this);
}

void FrmAccountInfo::loadAccount()
{
    // The id is the leading number of AccountID, rounded to the nearest integer; when no row comes
    // back, the boxes keep what Form_Load set.
    const qint64 id = std::llround(Value::leadingNumber(AccountID));
    const Recordset rs = AccountStore::Load(id);
    if (rs.RecordCount() < 1)
        return;
    const auto text = [&rs](int field) { return ModMain::NulltoTrimStr(rs.at(0, field)); };
    TxtAName->setText(text(1));
    TxtAccount->setText(text(4));
    // A stored date in any other format fails to parse, and the box keeps today.
    const QDate opened = QDate::fromString(text(6), kDateFormat);
    if (opened.isValid())
        DTPsDate->setDate(opened);
    TxtPerson->setText(text(7));
    // The stored balance is kept in cents, and shownBalance_ keeps the exact text shown for it, so
    // CmdOk_Click can tell an untouched balance from a typed one.
    storedBalance_ = ToCents(rs.at(0, 8).toDouble());
    shownBalance_ = PlainCents(storedBalance_);
    TxtMsum->setText(shownBalance_);
    TxtRemark->setText(text(9));
    selectCode(CboAccountType, LstAccountType, text(10));
    selectCode(CboBank, LstBank, text(11));
    selectCode(CboBill, LstBill, text(12));
}

void FrmAccountInfo::showEvent(QShowEvent* event)
{
    // Called before the base show, so a dialog shown without the opener calling Form_Load is still
    // filled before it appears.
    Form_Load();
    QDialog::showEvent(event);
    ModFunction::GrowInOnce(this, animated_);
}

void FrmAccountInfo::done(int result)
{
    // Cleared on every close, so the next use never edits the previous account or saves its
    // balance.
    AccountID.clear();
    shownBalance_.clear();
    storedBalance_ = 0;
    QDialog::done(result);
}

void FrmAccountInfo::CmdOk_Click()
{
    // Warns, marks the box in the refused colour and moves focus to it; each check returns right
    // after, so only the first failing box is flagged.
    const auto refuse = [](QLineEdit* box, const QString& text) {
        MsgBox(text, mb::Exclamation);
        SetBoxColour(box, kRefusedColour);
        box->setFocus();
    };
    if (Trim(TxtAName->text()).isEmpty()) {
        refuse(TxtAName, QStringLiteral("账号名称不能为空!"));
        return;
    }
    if (Trim(TxtAccount->text()).isEmpty()) {
        refuse(TxtAccount, QStringLiteral("账号不能为空!"));
        return;
    }
    // A pasted "1,000.5" or "12abc" must not be stored as some other number.
    // The balance the box showed and still shows is the account's own: it
    // is saved as it stands, even one that moves took past what can be typed.
    const bool balanceAsShown = !shownBalance_.isNull() && Trim(TxtMsum->text()) == shownBalance_;
    const std::optional<Cents> balance =
        balanceAsShown ? std::optional<Cents>(storedBalance_) : AccountStore::ParseBalance(TxtMsum->text());
    if (!balance) {
        refuse(TxtMsum, QStringLiteral("请输入正确的当前余额!"));
        return;
    }
    AccountFields fields;
    fields.name = TxtAName->text();
    // Codes are saved, not names; a combo with no entries gives an empty code.
    fields.accountType = selectedCode(CboAccountType, LstAccountType);
    fields.bank = selectedCode(CboBank, LstBank);
    fields.number = TxtAccount->text();
    fields.currency = selectedCode(CboBill, LstBill);
    fields.openDate = DTPsDate->date().toString(kDateFormat);
    fields.holder = TxtPerson->text();
    fields.balance = *balance;
    fields.remark = TxtRemark->text();
    try {
        // In add mode a name that is already taken is refused like an empty one, and the dialog
        // stays open.
        if (OpMode == u"AddNew") {
            if (AccountStore::Add(fields, MainCls().PubLoginID()) == AccountStore::AddResult::NameTaken) {
                refuse(TxtAName, QStringLiteral("账号名称已经存在，请检查!"));
                return;
            }
        } else {
            // Any mode other than AddNew updates, using the same rounded leading-number id as
            // loadAccount.
            AccountStore::Update(std::llround(Value::leadingNumber(AccountID)), fields);
        }
    } catch (const DbError& e) {
        MsgBox(dbFailureText(e), mb::Critical);
        return;
    }
    // Set before accept, which runs done and clears the account and balance state.
    IsSaved = true;
    accept();
}

void FrmAccountInfo::CmdExit_Click()
{
    IsSaved = false;
    reject();
}

} // namespace pellory
