/*
 * A modal window that adds or changes one repayment of a loan, offering only accounts whose
 * currency matches the loan's currency in DebtBill. Form_Load fills the account list and then
 * either the row RepayID from the store (EditMode 1) or fresh defaults. Saving checks the account,
 * the amount and the account's currency, in that order, then writes through writeAndClose. A
 * CurrencyMismatch raised by the store gets the same message as the check made here.
 */
#include "debts/FrmDebtDDDtl.h"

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
#include <QPushButton>

namespace pellory::debts {

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 260;

// Shown both when the check in save fails and when the store throws CurrencyMismatch.
const QString kOtherCurrency = QStringLiteral("该账户对应的币种跟此债务的币种不一致！");

} // namespace

FrmDebtDDDtl::FrmDebtDDDtl(DebtKind kind, QWidget* parent) : DebtEditDialog(parent), kind_(kind)
{
    const DebtTwin& t = Twin(kind);
    setObjectName(QLatin1String(t.repName));
    setWindowTitle(utf8(t.repCaption));
    setModal(true);

    CboAct = Named(new QComboBox(this), "CboAct", t.tipRepAct);
    TxtMsum = Named(new QLineEdit(this), "TxtMsum", t.tipRepMsum);
    DTBdate = Named(new QDateEdit(this), "DTBdate", t.tipRepDate);
    TxtPerson = Named(new QLineEdit(this), "TxtPerson", t.tipRepPerson);
    TxtRemark = Named(new QLineEdit(this), "TxtRemark", t.tipRepRemark);
    CmdOk = Named(new QPushButton(QStringLiteral("确定"), this), "CmdOk", t.tipRepOk);
    CmdExit = Named(new QPushButton(QStringLiteral("退出"), this), "CmdExit", "退出当前界面！");

    setUpControls(DTBdate, TxtMsum, CmdOk, CmdExit, {CboAct, DTBdate, TxtMsum, TxtPerson});

    auto* boxes = new QGridLayout;
    AddLabelled(boxes, CboAct, utf8(t.repAccountLabel));
    AddLabelled(boxes, TxtMsum, QStringLiteral("发生金额"));
    AddLabelled(boxes, DTBdate, QStringLiteral("发生日期"));
    LblPerson = AddLabelled(boxes, TxtPerson, utf8(t.repPersonLabel), "LblPerson");
    AddLabelled(boxes, TxtRemark, QStringLiteral("备注"));
    layOut(boxes, CmdOk, CmdExit);
    resize(kWidth, kHeight);

    connect(CmdOk, &QPushButton::clicked, this, [this] { guarded([this] { CmdOk_Click(); }); });
    connect(CmdExit, &QPushButton::clicked, this, &FrmDebtDDDtl::CmdExit_Click);
}

void FrmDebtDDDtl::Form_Load()
{
    // Account and amount boxes lose any refusal colour left from an earlier attempt.
    beginLoad();
    for (QWidget* box : {static_cast<QWidget*>(CboAct), static_cast<QWidget*>(TxtMsum)})
        SetSystemColour(box);
    resize(kWidth, kHeight);
    MainCls().FormAnimB4(this);
    // An empty or unknown DebtBill can leave the list empty, and save then refuses for want of an
    // account.
    MainCls().IniCboWithID(*CboAct, AccountsInCurrency(DebtBill));
    if (EditMode == 1) {
        // Edit mode returns here and skips the defaults for a new repayment.
        FillForm();
        return;
    }
    DTBdate->setDate(QDate::currentDate());
    TxtPerson->setText(MainCls().PubLoginName());
    TxtMsum->setText(QStringLiteral("0"));
    TxtRemark->clear();
}

void FrmDebtDDDtl::FillForm()
{
    const Recordset rs = RepaymentRow(RepayID);
    // With no such repayment the fields keep the values they already have.
    if (rs.RecordCount() == 0)
        return;
    const QDate date = QDate::fromString(MainCls().NulltoStr(rs.at(0, "RDate")), QStringView(kDateForm));
    // A stored date that does not parse with kDateForm shows as today.
    DTBdate->setDate(date.isValid() ? date : QDate::currentDate());
    TxtPerson->setText(MainCls().NulltoStr(rs.at(0, "RPerson")));
    TxtRemark->setText(MainCls().NulltoStr(rs.at(0, "Remark")));
    TxtMsum->setText(FormatCents(ToCents(MainCls().NulltoInt(rs.at(0, "RSum")))));
    // The account is chosen by its id; it must be one of the accounts listed for DebtBill.
    MainCls().SetCboItemData(*CboAct, static_cast<qint32>(rs.at(0, "RAct").toInt64()));
}

void FrmDebtDDDtl::CmdOk_Click()
{
    saveOnce([this] { save(); });
}

void FrmDebtDDDtl::save()
{
    if (CboAct->currentIndex() < 0) {
        refuse(CboAct, utf8(Twin(kind_).repAccountRefusal));
        return;
    }
    // Whole cents as typed: a third decimal is no amount of money.
    const std::optional<Cents> amount = ParseCents(TxtMsum->text());
    // The default "0", a negative amount and text that is not whole cents are all refused.
    if (!amount || *amount <= 0) {
        refuse(TxtMsum, QStringLiteral("请输入发生金额！"));
        return;
    }
    const qint32 account = CboAct->currentData().toInt();
    // Compared with DebtBill trimmed, since the value came from a grid cell.
    if (AccountCurrency(account) != DebtBill.trimmed()) {
        MsgBox(kOtherCurrency, mb::Exclamation);
        return;
    }
    RepayValues v;
    v.account = account;
    v.amount = *amount;
    v.date = DTBdate->date();
    v.person = TxtPerson->text();
    v.remark = TxtRemark->text();
    writeAndClose<CurrencyMismatch>(
        [&] {
            // EditMode 1 rewrites RepayID; anything else adds a repayment to DebtID.
            if (EditMode == 1)
                EditRepayment(kind_, RepayID, v);
            else
                AddRepayment(kind_, DebtID, v);
        },
        [] { MsgBox(kOtherCurrency, mb::Exclamation); });
}

} // namespace pellory::debts
