/*
 * Lists one item's records for one account and one month in a grid, and lets the user add, edit or
 * delete them. The opener fills the Detail* members first. Showing the window runs Form_Load,
 * which places the window once and then calls LoadList, whose query ListStatement builds from
 * those members. Add and edit go through the shared FrmEODtl window via runRecordWindow, and the
 * list reloads only when that window reports a save. Delete calls DeleteInExRecord directly. The
 * grow-in animation is started both by the first activation and by a zero-delay timer after
 * showing, with grown_ recording that it ran.
 */
#include "ledger/FrmDetail.h"

#include "platform/DbCause.h"
#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "core/ListWindow.h"
#include "ledger/FrmEODtl.h"
#include "ledger/InExWriter.h"
#include "ledger/LedgerMenus.h"
#include "ledger/ModFunction.h"
#include "platform/Application.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace pellory {

namespace {

// The size the window opens with, in twips, before it grows in.
constexpr int kWidthTwips = 9300;
constexpr int kHeightTwips = 5700;

} // namespace

FrmDetail::FrmDetail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDetail"));
    setWindowTitle(QStringLiteral("收支明细"));
    setModal(true);

    LblTitle = Named(new QLabel(this), "LblTitle");
    QFont title = LblTitle->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.25);
    LblTitle->setFont(title);
    LblTitle->setAlignment(Qt::AlignCenter);
    GrdData = Named(new FlexGrid(this), "GrdData", "双击列表当前选定的行可以修改所对应的收支项目的明细记录！");
    // The filter turns the Delete key on the grid into the delete command; see eventFilter.
    GrdData->installEventFilter(this);
    GrdData->verticalHeader()->setDefaultSectionSize(GrdData->fontMetrics().height() + 8);
    CmdAddnew = Named(new QPushButton(QStringLiteral("新增(&A)"), this), "CmdAddnew");
    CmdEdit = Named(new QPushButton(QStringLiteral("修改(&E)"), this), "CmdEdit");
    CmdDelete = Named(new QPushButton(QStringLiteral("删除(&D)"), this), "CmdDelete");
    CmdExit = Named(new QPushButton(QStringLiteral("退出(&X)"), this), "CmdExit");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblTitle);
    layout->addWidget(GrdData, 1);
    layout->addLayout(ButtonRow({CmdAddnew, CmdEdit, CmdDelete}, {CmdExit}));

    WireListCommands(this);
    // A double-click on a record row does the same as the edit button.
    OnRecordDoubleClick(GrdData, this, &FrmDetail::CmdEdit_Click);
}

void FrmDetail::Form_Load()
{
    // loaded_ limits placement and the animation setup to the first load; every later call only
    // reloads the list.
    if (!loaded_) {
        loaded_ = true;
        ledger::PlaceWindow(this, kWidthTwips, kHeightTwips);
        MainCls().FormAnimB4(this);
    }
    LoadList();
}

void FrmDetail::LoadList()
{
    // Cutting the grid back to its head row keeps rows of an earlier list from mixing with the new
    // ones.
    GrdData->setRows(1);
    MainCls().SetGridHead(*GrdData, {QString(), QStringLiteral("日期"), QStringLiteral("发生额"),
                                     QStringLiteral("对应账户"), QStringLiteral("说明")});
    // The first column gets no width.
    MainCls().SetGridColWidth(*GrdData, {0, 1200, 1500, 1500, 3500});
    // The Redraw guard turns drawing back on when LoadList leaves, including when the fill throws,
    // so the grid is never left frozen.
    GrdData->setRedraw(false);
    struct Redraw {
        FlexGrid* grid;
        ~Redraw() { grid->setRedraw(true); }
    } redraw{GrdData};
    const recordlist::Statement list = ListStatement();
    MainCls().SetFillGridQuery(*GrdData, list.sql, list.params);
    LblTitle->setText(DetailTitle);
}

recordlist::Statement FrmDetail::ListStatement() const
{
    // The account goes in as the number it reads as, never as its text.
    const qint64 account = std::llround(Value::leadingNumber(DetailActID.trimmed()));
    // The statement also takes the login id, so the list is tied to the logged-in user.
    return recordlist::MonthItem(MainCls().PubLoginID(), account, DetailClass, DetailMonth);
}

qint32 FrmDetail::currentId() const
{
    const int row = GrdData->Row();
    // Row 0 is the head row, and a row outside the grid (nothing selected) counts as no record.
    if (row < 1 || row >= GrdData->Rows())
        return 0;
    const QString cell = Trim(GrdData->TextMatrix(row, ColID));
    // A blank id cell also gives 0, which every caller treats as no selection.
    if (cell.isEmpty())
        return 0;
    // The id column shows the number with two decimals (12.00).
    return static_cast<qint32>(std::llround(Value::leadingNumber(cell)));
}

bool FrmDetail::runRecordWindow(int editMode, qint32 id)
{
    // Default hands out one shared window, so each member it reads is set anew here; otherwise
    // values from a previous opener would remain.
    FrmEODtl& w = FrmEODtl::Default();
    w.EditMode = editMode;
    // An id of 0 leaves DtlID empty, which is the add case.
    w.DtlID = id > 0 ? QString::number(id) : QString();
    w.ClassName = DetailTitle;
    w.ClassCode = DetailClass;
    w.InOutKind = DetailKind;
    w.AccountName = DetailAct;
    // exec blocks until the record window closes. SaveOK is true only after a successful save, so
    // cancelling leaves the list untouched.
    w.exec();
    return w.SaveOK;
}

void FrmDetail::CmdAddnew_Click()
{
    if (runRecordWindow(0, 0))
        LoadList();
}

void FrmDetail::CmdEdit_Click()
{
    const qint32 id = currentId();
    if (id <= 0)
        return;
    if (runRecordWindow(1, id))
        LoadList();
}

void FrmDetail::CmdDelete_Click()
{
    const qint32 id = currentId();
    if (id <= 0) {
        MsgBox(QStringLiteral("请选择一个明细!"), mb::Exclamation);
        return;
    }
    // Only an explicit Yes goes on to delete.
    if (MsgBox(QStringLiteral("确定要删除吗?"), mb::YesNo + mb::Question) != mb::Yes)
        return;
    try {
        // A RecordMissing exception falls through to LoadList, so the vanished row leaves the
        // grid. A DbError returns without reloading.
        DeleteInExRecord(id, RecordKindOf(DetailKind));
    } catch (const RecordMissing&) {
        // Deleted meanwhile (in another window): its balance was corrected then.
        MsgBox(QStringLiteral("这条明细已经不存在了！"), mb::Exclamation);
    } catch (const DbError& e) {
        MsgBox(dbFailureText(e), mb::Critical);
        // After a database failure the list stays as it was shown.
        return;
    }
    // Reached after a delete and after the record-missing case.
    LoadList();
}

void FrmDetail::CmdExit_Click()
{
    reject();
}

void FrmDetail::showEvent(QShowEvent* event)
{
    // Covers openers that show the window without calling Form_Load themselves.
    if (!loaded_)
        Form_Load();
    QDialog::showEvent(event);
    // The window grows in when it is first activated; a window system that
    // activates nothing must not leave it collapsed.
    QTimer::singleShot(0, this, [this] { ModFunction::GrowInOnce(this, grown_); });
}

void FrmDetail::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Whichever comes first, this activation or the timer set in showEvent, starts the animation;
    // grown_ is shared between the two.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ModFunction::GrowInOnce(this, grown_);
}

bool FrmDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GrdData && event->type() == QEvent::KeyPress) {
        // The keyboard way of the delete button (Enter is the grid's own
        // double-click).
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            guarded([this] { CmdDelete_Click(); });
            // Returning true consumes the key, so the grid does not handle Delete itself as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pellory
