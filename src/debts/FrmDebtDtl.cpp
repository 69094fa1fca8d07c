/*
 * A modal window that adds or changes one loan, with one instance shared per kind through Default.
 * Form_Load first resets every field, because the window is shared, then fills the currencies,
 * which fills the accounts through currentIndexChanged. In edit mode it then loads the loan row.
 * Saving checks account, amount and person, then writes through writeAndClose. A CurrencyLocked
 * raised by the store refuses the currency box.
 */
#include "debts/FrmDebtDtl.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "core/SqlPieces.h"
#include "debts/DebtForms.h"
#include "debts/DebtStore.h"
#include "platform/Amount.h"
#include "platform/Application.h"
#include "platform/DbError.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace pellory::debts {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 330;


} // namespace

FrmDebtDtl::FrmDebtDtl(DebtKind kind, QWidget* parent) : DebtEditDialog(parent), kind_(kind)
{
    const DebtTwin& t = Twin(kind);
    setObjectName(QLatin1String(t.loanName));
    setWindowTitle(utf8(t.loanCaption));
    setModal(true);

    CboBill = Named(new QComboBox(this), "CboBill", t.tipBill);
    CboAct = Named(new QComboBox(this), "CboAct", t.tipLoanAct);
    DTBdate = Named(new QDateEdit(this), "DTBdate", t.tipLoanDate);
    TxtPerson = Named(new QLineEdit(this), "TxtPerson", t.tipLoanPerson);
    TxtMsum = Named(new QLineEdit(this), "TxtMsum", t.tipLoanMsum);
    TxtReason = Named(new QLineEdit(this), "TxtReason", t.tipReason);
    TxtRemark = Named(new QLineEdit(this), "TxtRemark", t.tipLoanRemark);
    CmdOk = Named(new QPushButton(QStringLiteral("确定"), this), "CmdOk", t.tipLoanOk);
    CmdExit = Named(new QPushButton(QStringLiteral("退出"), this), "CmdExit", "退出当前界面！");

    setUpControls(DTBdate, TxtMsum, CmdOk, CmdExit, {CboAct, DTBdate, TxtMsum, TxtPerson});

    auto* boxes = new QGridLayout;
    AddLabelled(boxes, CboBill, QStringLiteral("币    种"));
    AddLabelled(boxes, CboAct, utf8(t.loanAccountLabel));
    AddLabelled(boxes, DTBdate, QStringLiteral("发生日期"));
    LblPerson = AddLabelled(boxes, TxtPerson, utf8(t.loanPersonLabel), "LblPerson");
    AddLabelled(boxes, TxtMsum, QStringLiteral("发生金额"));
    AddLabelled(boxes, TxtReason, QStringLiteral("借贷原因"));
    AddLabelled(boxes, TxtRemark, QStringLiteral("备注"));
    layOut(boxes, CmdOk, CmdExit);
    resize(kWidth, kHeight);

    connect(CboBill, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { fillAccounts(); }); });
    connect(CmdOk, &QPushButton::clicked, this, [this] { guarded([this] { CmdOk_Click(); }); });
    connect(CmdExit, &QPushButton::clicked, this, &FrmDebtDtl::CmdExit_Click);
}

FrmDebtDtl& FrmDebtDtl::Default(DebtKind kind)
{
    // One slot per kind, made on first use without a parent; QPointer turns null if the window is
    // deleted, and the next call makes a new one.
    static QPointer<FrmDebtDtl> shared[2];
    QPointer<FrmDebtDtl>& slot = shared[kind == DebtKind::Borrowed ? 0 : 1];
    if (!slot)
        slot = new FrmDebtDtl(kind);
    return *slot;
}

void FrmDebtDtl::Form_Load()
{
    beginLoad();
    // A shared window starts each opening as it first loaded: nothing of the
    // last loan, no refused colours, the currency open to choose.
    for (QWidget* box : {static_cast<QWidget*>(CboAct), static_cast<QWidget*>(TxtMsum), static_cast<QWidget*>(TxtPerson)})
        SetSystemColour(box);
    // An earlier edit may have locked the currency, so it is opened again here.
    CboBill->setEnabled(true);
    resize(kWidth, kHeight);
    MainCls().FormAnimB4(this);

    MainCls().IniCboWithID(*CboBill, Currencies());
    // Filling the currencies picked the first one, which filled the accounts.
    if (CboBill->count() == 0)
        CboAct->clear();
    DTBdate->setDate(QDate::currentDate());
    TxtPerson->clear();
    TxtMsum->setText(QStringLiteral("0"));
    TxtReason->clear();
    TxtRemark->clear();
    // Edit mode overwrites the defaults just set, so a loan missing from the store opens with
    // blank fields.
    if (EditMode == 1)
        FillForm();
}

void FrmDebtDtl::fillAccounts()
{
    // The account filter is the currency's id as text; with no currency chosen it is an empty
    // string.
    const QString bill = CboBill->currentIndex() < 0 ? QString() : QString::number(CboBill->currentData().toInt());
    MainCls().IniCboWithID(*CboAct, AccountsInCurrency(bill));
}

void FrmDebtDtl::FillForm()
{
    const Recordset rs = LoanRow(DebtID);
    if (rs.RecordCount() == 0)
        return;
    const QDate date = QDate::fromString(MainCls().NulltoStr(rs.at(0, "Bdate")), QStringView(kDateForm));
    DTBdate->setDate(date.isValid() ? date : QDate::currentDate());
    TxtPerson->setText(MainCls().NulltoStr(rs.at(0, "Person")));
    TxtReason->setText(MainCls().NulltoStr(rs.at(0, "Reason")));
    TxtRemark->setText(MainCls().NulltoStr(rs.at(0, "Remark")));
    TxtMsum->setText(FormatCents(ToCents(MainCls().NulltoInt(rs.at(0, "Msum")))));
    // Read before the currency is set, since setting CboBill refills CboAct through fillAccounts.
    const qint32 account = static_cast<qint32>(rs.at(0, "Bact").toInt64());
    MainCls().SetCboItemData(*CboBill, static_cast<qint32>(MainCls().NulltoInt(rs.at(0, "Bill"))));
    // The currency must be set first, or the account is looked up in the previous currency's
    // accounts.
    MainCls().SetCboItemData(*CboAct, account);
    // Repaid sums are in the loan's currency: it stays while repayments stand.
    CboBill->setEnabled(!Twin(kind_).currencyFixedOnEdit && !HasLiveRepayment(DebtID));
}

void FrmDebtDtl::CmdOk_Click()
{
    saveOnce([this] { save(); });
}

void FrmDebtDtl::save()
{
    const DebtTwin& t = Twin(kind_);
    if (CboAct->currentIndex() < 0) {
        refuse(CboAct, utf8(t.loanAccountRefusal));
        return;
    }
    // Whole cents as typed: a third decimal is no amount of money.
    const std::optional<Cents> amount = ParseCents(TxtMsum->text());
    if (!amount || *amount <= 0) {
        refuse(TxtMsum, QStringLiteral("请输入发生金额！"));
        return;
    }
    // Blank or spaces-only names are refused; account and amount were checked before this.
    if (TxtPerson->text().trimmed().isEmpty()) {
        refuse(TxtPerson, utf8(t.loanPersonRefusal));
        return;
    }
    LoanValues v;
    v.person = TxtPerson->text();
    v.date = DTBdate->date();
    v.account = CboAct->currentData().toInt();
    v.amount = *amount;
    v.reason = TxtReason->text();
    v.remark = TxtRemark->text();
    // The same id text that fillAccounts filters by.
    v.currency = CboBill->currentIndex() < 0 ? QString() : QString::number(CboBill->currentData().toInt());
    writeAndClose<CurrencyLocked>(
        [&] {
            // EditMode 1 rewrites DebtID; anything else adds a new loan of this kind.
            if (EditMode == 1)
                EditLoan(kind_, DebtID, v);
            else
                AddLoan(kind_, v);
        },
        [this] { refuse(CboBill, QStringLiteral("此记录已有归还记录，不能修改币种！")); });
}

} // namespace pellory::debts
