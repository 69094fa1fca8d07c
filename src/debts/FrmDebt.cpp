/*
 * A list window for one kind of loan that fills its grid from the store, opens the shared loan
 * window to add or change a loan, deletes a loan only when the store allows it, and opens a fresh
 * repayment list for the selected loan. Form_Load is the one refresh path: it runs on first show
 * and again after each save or delete, and every refresh lists only open loans because it unticks
 * 全部记录. The first Form_Load sizes the window; later ones re-centre it. A separate grow-in step
 * runs once, on first activation or right after the first show.
 */
#include "debts/FrmDebt.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "core/ListWindow.h"
#include "debts/DebtForms.h"
#include "debts/DebtStore.h"
#include "debts/FrmDebtDDtl.h"
#include "debts/FrmDebtDtl.h"
#include "platform/Amount.h"
#include "platform/Application.h"
#include "platform/DbError.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace pellory::debts {

namespace {

// 10800 by 5400 twips is 7.5 by 3.75 inches, a twip being 1/1440 inch.
constexpr int kWidthTwips = 10800;
constexpr int kHeightTwips = 5400;

// Centres the window in the main window it lives in, or on its screen.
void centre(QWidget* window)
{
    // Looks first for an enclosing QMainWindow, then for an MDI area; with neither, the window
    // stays where it is.
    QWidget* placed = placedWidget(window);
    for (QWidget* w = placed->parentWidget(); w; w = w->parentWidget()) {
        if (auto* main = qobject_cast<QMainWindow*>(w)) {
            MainCls().CenterForm(main, window);
            return;
        }
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(placed); sub && sub->mdiArea()) {
        MainCls().CenterForm(sub->mdiArea(), window);
        return;
    }
}

} // namespace

FrmDebt::FrmDebt(DebtKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    const DebtTwin& t = Twin(kind);
    setObjectName(QLatin1String(t.listName));
    setWindowTitle(utf8(t.listCaption));

    LblTitle = Named(new QLabel(this), "LblTitle");
    QFont title = LblTitle->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.5);
    LblTitle->setFont(title);
    LblTitle->setAlignment(Qt::AlignCenter);
    GrdData = Named(new FlexGrid(this), "GrdData", t.tipGrid);
    GrdData->installEventFilter(this);
    GrdData->setAccessibleName(utf8(t.listCaption));
    ChkAll = Named(new QCheckBox(QStringLiteral("全部记录"), this), "ChkAll", t.tipAll);
    CmdAddnew = Named(new QPushButton(QStringLiteral("新建"), this), "CmdAddnew", t.tipAdd);
    CmdEdit = Named(new QPushButton(QStringLiteral("修改"), this), "CmdEdit", t.tipEdit);
    CmdDelete = Named(new QPushButton(QStringLiteral("删除"), this), "CmdDelete", t.tipDelete);
    CmdRefresh = Named(new QPushButton(QStringLiteral("刷新"), this), "CmdRefresh");
    CmdPayBack = Named(new QPushButton(utf8(t.payBackCaption), this), "CmdPayBack", t.tipPayBack);
    CmdExit = Named(new QPushButton(QStringLiteral("退出"), this), "CmdExit", "退出当前界面！");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblTitle);
    layout->addWidget(GrdData, 1);
    layout->addLayout(ButtonRow({ChkAll}, {CmdAddnew, CmdEdit, CmdDelete, CmdRefresh, CmdPayBack, CmdExit}));

    connect(ChkAll, &QCheckBox::toggled, this, [this] { guarded([this] { ChkAll_Click(); }); });
    OnClick(CmdRefresh, this, &FrmDebt::CmdRefresh_Click);
    WireListCommands(this);
    OnClick(CmdPayBack, this, &FrmDebt::CmdPayBack_Click);
    OnRecordDoubleClick(GrdData, this, &FrmDebt::CmdEdit_Click);
}

void FrmDebt::Form_Load()
{
    // Only the first load resizes and animates; later loads only re-centre.
    if (!placed_) {
        placed_ = true;
        placedWidget(this)->resize(twips::toPixels(kWidthTwips), twips::toPixels(kHeightTwips));
        MainCls().FormAnimB4(this);
    } else {
        centre(this);
    }
    const DebtTwin& t = Twin(kind_);
    MainCls().SetGridHead(*GrdData, {QString(), utf8(t.listPersonHead), QStringLiteral("发生日期"), QStringLiteral("发生金额"),
                                     QStringLiteral("币种"), QStringLiteral("已偿还金额"), utf8(t.listBillNoHead),
                                     QStringLiteral("原因")});
    MainCls().SetGridColWidth(*GrdData, {0, 1000, 1200, 1200, 1200, 1200, 0, 2400});
    // One row leaves the header row and clears the rows of the last listing.
    GrdData->setRows(1);
    {
        // Unticking would refresh once more; the open loans follow anyway.
        const QSignalBlocker quiet(ChkAll);
        // The blocker keeps toggled from firing, so ChkAll_Click does not fill a second time.
        ChkAll->setChecked(false);
    }
    fill(false);
    LblTitle->setText(utf8(t.listCaption));
}

void FrmDebt::fill(bool all)
{
    Recordset rs = LoanList(kind_, all);
    // Cleared again so that a refresh from the check box or button does not add to old rows.
    GrdData->setRows(1);
    FillQuietly(*GrdData, rs);
}

void FrmDebt::ChkAll_Click()
{
    CmdRefresh_Click();
}

void FrmDebt::CmdRefresh_Click()
{
    fill(ChkAll->isChecked());
}

int FrmDebt::currentLoanRow() const
{
    const int row = GrdData->Row();
    // Row 0 is the header, and a row whose ID cell is not a positive id holds no loan.
    if (row < 1 || row >= GrdData->Rows() || IdOfCell(GrdData->TextMatrix(row, ColID)) <= 0)
        return 0;
    return row;
}

void FrmDebt::CmdAddnew_Click()
{
    // The loan window is shared per kind, so the title and EditMode are set again on each opening
    // before Form_Load resets its fields.
    FrmDebtDtl& w = FrmDebtDtl::Default(kind_);
    w.setWindowTitle(utf8(Twin(kind_).loanCaption));
    w.EditMode = 0;
    w.Form_Load();
    w.exec();
    // The list reloads even when nothing was saved.
    Form_Load();
}

void FrmDebt::CmdEdit_Click()
{
    const int row = currentLoanRow();
    if (row == 0)
        return;
    FrmDebtDtl& w = FrmDebtDtl::Default(kind_);
    w.setWindowTitle(utf8(Twin(kind_).loanCaption));
    w.EditMode = 1;
    w.DebtID = IdOfCell(GrdData->TextMatrix(row, ColID));
    w.Form_Load();
    w.exec();
    if (w.SaveOK)
        Form_Load();
}

void FrmDebt::CmdDelete_Click()
{
    const int row = currentLoanRow();
    if (row == 0) {
        MsgBox(QStringLiteral("请选择一个记录!"), mb::Exclamation);
        return;
    }
    if (MsgBox(QStringLiteral("确定要删除当前记录吗?"), mb::YesNo + mb::Question + mb::DefaultButton2) != mb::Yes)
        return;
    const DebtTwin& t = Twin(kind_);
    LoanDelete result = LoanDelete::Deleted;
    // RunDelete returning false ends here with nothing refreshed; a loan that still has live
    // repayments is reported and left in the list.
    if (!RunDelete([&] { result = DeleteLoan(kind_, IdOfCell(GrdData->TextMatrix(row, ColID))); }))
        return;
    if (result == LoanDelete::HasRepayments) {
        MsgBox(utf8(t.deleteRefusal1) + u'\n' + utf8(t.deleteRefusal2), mb::Exclamation);
        return;
    }
    Form_Load();
}

void FrmDebt::CmdPayBack_Click()
{
    const int row = currentLoanRow();
    if (row == 0)
        return;
    // A new repayment list on each click, given the loan's id, its amount as shown (0 if the cell
    // does not parse) and the ColBillNo cell as its currency.
    FrmDebtDDtl w(kind_, this);
    w.DebtID = IdOfCell(GrdData->TextMatrix(row, ColID));
    w.DebtSum = ParseAmount(GrdData->TextMatrix(row, ColAmount).trimmed()).value_or(0);
    w.DebtBill = GrdData->TextMatrix(row, ColBillNo).trimmed();
    w.exec();
    if (w.SaveOK)
        Form_Load();
}

void FrmDebt::CmdExit_Click()
{
    placedWidget(this)->close();
}

void FrmDebt::showEvent(QShowEvent* event)
{
    // Only the first show loads; later shows keep the list as it was.
    if (!placed_)
        Form_Load();
    QWidget::showEvent(event);
    // The list grows in on its first activation; a window system that
    // activates nothing must not leave it collapsed.
    QTimer::singleShot(0, this, [this] { growIn(); });
}

void FrmDebt::growIn()
{
    // grown_ makes the grow-in happen once, whether activation or the zero-delay timer comes
    // first.
    if (grown_)
        return;
    GrowInOnActivation(this, grown_);
    centre(this);
}

void FrmDebt::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        growIn();
}

bool FrmDebt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GrdData && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter on the grid edits the current loan, and returning true keeps the grid
        // from handling the key too.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { CmdEdit_Click(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pellory::debts
