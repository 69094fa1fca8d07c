/*
 * Shows the signed-in user's accounts in a grid and runs the add, edit, delete and restore
 * commands on them. Form_Load sizes the window and calls LoadList, which fills the grid from
 * AccountStore::List and appends a total row. Each command that changes data calls LoadList again,
 * so the grid and its total row follow the database. Adding and editing go through a modal
 * FrmAccountInfo in runDialog, deleting goes straight to AccountStore::Delete, and restoring runs
 * whatever function RestoreDialog holds. Grid columns are addressed through
 * AccountStore::ListColumn, so the header list in LoadList must keep that order.
 */
#include "ledger/FrmAccount.h"

#include "platform/DbCause.h"
#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/ListWindow.h"
#include "ledger/AccountStore.h"
#include "ledger/CodeStore.h"
#include "ledger/FrmAccountInfo.h"
#include "platform/Amount.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace pellory {

namespace {

using Col = AccountStore::ListColumn;

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

const QString kSelectAccount = QStringLiteral("请选择一个账户!");

} // namespace

// One function slot shared by every FrmAccount. While it is empty the restore button stays
// disabled and CmdRestore_Click does nothing; a true result means something was restored and the
// list is reloaded.
std::function<bool(QWidget*)>& FrmAccount::RestoreDialog()
{
    static std::function<bool(QWidget*)> dialog;
    return dialog;
}

FrmAccount::FrmAccount(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmAccount"));
    setWindowTitle(QStringLiteral("账户信息"));

    GrdData = new FlexGrid(this);
    GrdData->setObjectName(QStringLiteral("GrdData"));
    GrdData->setToolTip(QStringLiteral(
        "此列表显示您所创建的所有账户的信息，您可双击其中任一行（其对应的账户）以查看该账户的信息！ "));
    CmdAddnew = button(this, "CmdAddnew", QStringLiteral("新建账户"));
    CmdEdit = button(this, "CmdEdit", QStringLiteral("账户信息"));
    CmdDelete = button(this, "CmdDelete", QStringLiteral("删除账户"));
    CmdRestore = button(this, "CmdRestore", QStringLiteral("恢复删除账户"));
    CmdExit = button(this, "CmdExit", QStringLiteral("退出"));
    // Hidden until LoadList shows it for administrators.
    CmdRestore->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GrdData, 1);
    layout->addLayout(ButtonRow({CmdAddnew, CmdEdit, CmdDelete, CmdRestore}, {CmdExit}));

    WireListCommands(this);
    OnClick(CmdRestore, this, &FrmAccount::CmdRestore_Click);
    // Double-clicking a record opens the same edit dialog as the edit button.
    OnRecordDoubleClick(GrdData, this, &FrmAccount::CmdEdit_Click);
}

void FrmAccount::Form_Load()
{
    QWidget* placed = placedWidget(this);
    auto* sub = qobject_cast<QMdiSubWindow*>(placed);
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // The design size is given in twips, then shrunk to fit the screen and, when the form sits in
    // a visible MDI area, that area's viewport.
    QSize size(twips::toPixels(11760), twips::toPixels(7545));
    if (available.isValid())
        size = size.boundedTo(available.size());
    if (area && area->isVisible())
        size = size.boundedTo(area->viewport()->size());
    placed->resize(size);
    // Inside an MDI area the form is centred on the area's window; otherwise it is placed in the
    // middle of the screen's available area.
    if (area)
        MainCls().CenterForm(area->window(), this);
    else if (available.isValid())
        placed->move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    LoadList();
}

void FrmAccount::LoadList()
{
    // Rechecked on every reload, so a slot set after the window opened takes effect at the next
    // refresh.
    CmdRestore->setVisible(IsAdminGroup(MainCls().PubLoginGroupID()));
    CmdRestore->setEnabled(static_cast<bool>(RestoreDialog()));

    Recordset rs = AccountStore::List(MainCls().PubLoginID());
    GrdData->Clear();
    MainCls().SetGridHead(*GrdData, {QString(), QStringLiteral("账户名称"), QStringLiteral("账户类型"),
                                     QStringLiteral("开户银行"), QStringLiteral("账号"), QStringLiteral("币种"),
                                     QStringLiteral("开户日期"), QStringLiteral("开户人"), QStringLiteral("当前余额"),
                                     QStringLiteral(" ")});
    MainCls().SetGridColWidth(*GrdData, {0, 1200, 1600, 1500, 1800, 1000, 1200, 1200, 1200, 0});
    // Only the header row remains before filling, so fewer than two rows afterwards means no
    // accounts and no total row.
    GrdData->setRows(1);
    if (rs.RecordCount() > 0)
        MainCls().SetFillGridRec(*GrdData, rs);
    if (GrdData->Rows() < 2)
        return;
    // Balances of all currencies add up unconverted, in whole cents as they
    // are listed; the total row has no id.
    CentSum total;
    // leadingNumber reads the number at the start of each balance cell; for example, cells 12.50
    // and -3.25 give a total of 925 cents.
    for (int r = 1; r < GrdData->Rows(); ++r)
        total.add(Value::leadingNumber(GrdData->TextMatrix(r, Col::ColBalance)));
    // The total row goes last, which CmdDelete_Click relies on when it refuses the final row.
    GrdData->AddItem(QString());
    const int last = GrdData->Rows() - 1;
    GrdData->setTextMatrix(last, Col::ColDate, QStringLiteral("合计："));
    GrdData->setTextMatrix(last, Col::ColBalance, PlainCents(total.cents()));
}

// Form_Load runs before exec so the fields are filled before the modal dialog shows; the dialog is
// destroyed on return, and IsSaved tells the caller whether to reload.
bool FrmAccount::runDialog(const QString& opMode, const QString& accountId)
{
    FrmAccountInfo dialog(this);
    dialog.OpMode = opMode;
    dialog.AccountID = accountId;
    dialog.Form_Load();
    dialog.exec();
    return dialog.IsSaved;
}

void FrmAccount::CmdAddnew_Click()
{
    // Administrators are refused before any dialog opens.
    if (IsAdminGroup(MainCls().PubLoginGroupID())) {
        MsgBox(AccountStore::AdminRefusalText(), mb::Exclamation);
        return;
    }
    if (runDialog(QStringLiteral("AddNew"), QString()))
        LoadList();
}

void FrmAccount::CmdEdit_Click()
{
    const int row = GrdData->Row();
    // Unlike delete, this accepts the last row; the total row's empty id cell stops it below.
    if (row < 1 || row >= GrdData->Rows()) {
        MsgBox(kSelectAccount, mb::Exclamation);
        return;
    }
    const QString idCell = Trim(GrdData->TextMatrix(row, Col::ColID));
    if (idCell.isEmpty())
        return;
    // The id column shows the number with two decimals.
    const qint64 id = std::llround(Value::leadingNumber(idCell));
    // The rounded id is passed as plain text, so the cell "7.00" gives "7".
    if (runDialog(QStringLiteral("Edit"), QString::number(id)))
        LoadList();
}

void FrmAccount::CmdDelete_Click()
{
    const int row = GrdData->Row();
    // The last row is the total row.
    if (row < 1 || row >= GrdData->Rows() - 1) {
        MsgBox(kSelectAccount, mb::Exclamation);
        return;
    }
    const QString idCell = Trim(GrdData->TextMatrix(row, Col::ColID));
    if (idCell.isEmpty())
        return;
    if (MsgBox(QStringLiteral("确定要删除账户<") + Trim(GrdData->TextMatrix(row, Col::ColName))
                   + QStringLiteral(">吗?基于此账户的所有收支记录将会删除！"),
               mb::YesNo | mb::Question)
        != mb::Yes)
        return;
    const qint64 id = std::llround(Value::leadingNumber(idCell));
    // When a loan uses the account, nothing is deleted and the grid is not reloaded. A database
    // error shows its own text and also skips the reload.
    try {
        if (AccountStore::Delete(id, MainCls().PubLoginID()) == AccountStore::DeleteResult::UsedByDebt) {
            MsgBox(QStringLiteral("债权管理或债务管理中用到此账户，\n"
                                  "应该先删除债权管理或债务管理中的引用到此账户的记录，才能删除！"),
                   mb::Exclamation);
            return;
        }
    } catch (const DbError& e) {
        MsgBox(dbFailureText(e), mb::Critical);
        return;
    }
    LoadList();
}

void FrmAccount::CmdRestore_Click()
{
    const auto& restore = RestoreDialog();
    if (restore && restore(this))
        LoadList();
}

void FrmAccount::CmdExit_Click()
{
    // Closes the container that placedWidget returns, the same one Form_Load sized, rather than
    // only the inner widget.
    placedWidget(this)->close();
}

} // namespace pellory
