/*
 * A modal list of one loan's repayments that shows the total repaid and what is still owed, and
 * adds, changes or deletes repayments. The caller sets DebtID, DebtSum and DebtBill before exec.
 * Each add or edit opens a new repayment window given those values, and any save or delete sets
 * SaveOK and reruns Form_Load, which rebuilds the grid and recomputes both totals from the rows
 * listed.
 */
#include "debts/FrmDebtDDtl.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "core/ListWindow.h"
#include "debts/DebtForms.h"
#include "debts/DebtStore.h"
#include "debts/FrmDebtDDDtl.h"
#include "platform/Amount.h"
#include "platform/Application.h"
#include "platform/DbError.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace pellory::debts {

namespace {

constexpr int kWidth = 620;
constexpr int kHeight = 360;

QString yuan(Cents cents)
{
    // The figure from FormatCents with 元 added.
    return FormatCents(cents) + QStringLiteral("元");
}

} // namespace

FrmDebtDDtl::FrmDebtDDtl(DebtKind kind, QWidget* parent) : DebtDialog(parent), kind_(kind)
{
    const DebtTwin& t = Twin(kind);
    setObjectName(QLatin1String(t.repListName));
    setWindowTitle(utf8(t.repListCaption));
    setModal(true);

    GrdData = Named(new FlexGrid(this), "GrdData");
    LblSum = Named(new QLabel(this), "LblSum");
    LblRemain = Named(new QLabel(this), "LblRemain");
    CmdAddnew = Named(new QPushButton(QStringLiteral("新建"), this), "CmdAddnew", t.tipRepAdd);
    CmdEdit = Named(new QPushButton(QStringLiteral("修改"), this), "CmdEdit", t.tipRepEdit);
    CmdDelete = Named(new QPushButton(QStringLiteral("删除"), this), "CmdDelete", t.tipRepDelete);
    CmdExit = Named(new QPushButton(QStringLiteral("退出"), this), "CmdExit", "退出当前界面！");
    for (QPushButton* b : {CmdAddnew, CmdEdit, CmdDelete, CmdExit}) {
        // No button is default, so Return in the grid presses no button.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* sums = new QHBoxLayout;
    auto* sumLabel = new QLabel(QStringLiteral("清还总额"), this);
    sumLabel->setBuddy(LblSum);
    auto* remainLabel = new QLabel(QStringLiteral("尚欠总额"), this);
    remainLabel->setBuddy(LblRemain);
    sums->addWidget(sumLabel);
    sums->addWidget(LblSum);
    sums->addSpacing(24);
    sums->addWidget(remainLabel);
    sums->addWidget(LblRemain);
    sums->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GrdData, 1);
    layout->addLayout(sums);
    layout->addLayout(ButtonRow({CmdAddnew, CmdEdit, CmdDelete}, {CmdExit}));
    resize(kWidth, kHeight);

    WireListCommands(this);
}

void FrmDebtDDtl::Form_Load()
{
    // Animates only on the first load; later loads come after a change and only rebuild.
    if (!loaded_) {
        loaded_ = true;
        MainCls().FormAnimB4(this);
    }
    const DebtTwin& t = Twin(kind_);
    // One row leaves only the header before the repayments are listed again.
    GrdData->setRows(1);
    MainCls().SetGridHead(*GrdData, {QString(), QStringLiteral("发生日期"), QStringLiteral("发生金额"),
                                     utf8(t.repListAccountHead), utf8(t.repListPersonHead), QStringLiteral("备注")});
    MainCls().SetGridColWidth(*GrdData, {0, 1200, 1000, 1500, 1000, 2000});
    Recordset rs = RepaymentList(DebtID);
    FillQuietly(*GrdData, rs);
    // Listed amounts, repaid and owed all to the cent, so the figures add up.
    const Cents repaid = ToCents(SumALL());
    // A screen reader hears the caption and the figure together: the name
    // a label is given is all it reads of it.
    const auto show = [](QLabel* figure, const QString& caption, const QString& text) {
        figure->setText(text);
        figure->setAccessibleName(caption + u' ' + text);
    };
    show(LblSum, QStringLiteral("清还总额"), yuan(repaid));
    // For example, DebtSum 100.00 with repayments of 30.00 and 20.50 gives 50.50 repaid and 49.50
    // owed; if the repayments exceed the loan, the figure owed is negative.
    show(LblRemain, QStringLiteral("尚欠总额"), yuan(ToCents(DebtSum) - repaid));
}

double FrmDebtDDtl::SumALL() const
{
    CentSum sum;
    // Row 0 is the header; an amount cell that does not parse counts as 0, and CentSum adds the
    // amounts to the cent.
    for (int r = 1; r < GrdData->Rows(); ++r)
        sum.add(ParseAmount(GrdData->TextMatrix(r, ColAmount).trimmed()).value_or(0));
    return sum.value();
}

qint32 FrmDebtDDtl::currentId() const
{
    const int row = GrdData->Row();
    // The header row or a row beyond the grid gives 0, and the buttons then do nothing.
    if (row < 1 || row >= GrdData->Rows())
        return 0;
    return IdOfCell(GrdData->TextMatrix(row, ColID));
}

bool FrmDebtDDtl::runRepayment(qint32 editMode, qint32 id)
{
    // A new window each time, owned by the unique_ptr and gone when this returns, so it never
    // keeps values from an earlier repayment.
    auto w = std::make_unique<FrmDebtDDDtl>(kind_, this);
    w->EditMode = editMode;
    w->RepayID = id;
    w->DebtBill = DebtBill;
    w->DebtID = DebtID;
    w->exec();
    return w->SaveOK;
}

void FrmDebtDDtl::CmdAddnew_Click()
{
    if (!runRepayment(0, 0))
        return;
    // Tells the loan list to reload, since its repaid column may have changed.
    SaveOK = true;
    Form_Load();
}

void FrmDebtDDtl::CmdEdit_Click()
{
    const qint32 id = currentId();
    if (id <= 0)
        return;
    if (!runRepayment(1, id))
        return;
    SaveOK = true;
    Form_Load();
}

void FrmDebtDDtl::CmdDelete_Click()
{
    const qint32 id = currentId();
    if (id <= 0)
        return;
    if (MsgBox(QStringLiteral("确定要删除此条记录吗？"), mb::YesNo + mb::Question + mb::DefaultButton2) != mb::Yes)
        return;
    // A failed delete leaves SaveOK and the list as they were.
    if (!RunDelete([&] { DeleteRepayment(kind_, id); }))
        return;
    SaveOK = true;
    Form_Load();
}

void FrmDebtDDtl::CmdExit_Click()
{
    // Closes by reject; the loan list reads SaveOK, not the dialog result.
    reject();
}

} // namespace pellory::debts
