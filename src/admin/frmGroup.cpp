/*
 * Shows the live groups in a grid above two boxes (code and name) and five buttons. The boxes stay
 * locked until Add new or Edit unlocks them. Those buttons also set IsEditMode, which decides
 * whether Save calls GroupStore::Add or GroupStore::Rename; a successful save relocks the boxes
 * and reloads the grid. A double-click or Enter on a grid row either picks the group or edits it,
 * depending on ShowMode. Deleting refuses delivered groups and asks before removing a group that
 * still has live users.
 */
#include "admin/frmGroup.h"

#include "admin/AdminLook.h"
#include "admin/UserStore.h"
#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "core/MDIMain.h"
#include "platform/DbCause.h"
#include "platform/DbError.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellory {

using namespace adminlook;

namespace {

// Grid columns of the code and the name. Form_Load makes three columns with the header in row 0,
// and selected() reads these two.
constexpr int kColCode = 1;
constexpr int kColName = 2;

void showError(const DbError& e)
{
    MsgBox(dbFailureText(e), mb::Critical);
}

} // namespace

frmGroup::frmGroup(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGroup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("组别信息"));

    GrdData = new FlexGrid(this);
    GrdData->setObjectName(QStringLiteral("GrdData"));
    GrdData->setToolTip(QStringLiteral("列表显示所有的组别的信息！"));
    TxtGroupID = NewBox(this, "TxtGroupID", 4);
    Label1 = NewBuddyLabel(this, "Label1", QStringLiteral("组别代号"), TxtGroupID);
    TxtGroupName = NewBox(this, "TxtGroupName", 50);
    Label2 = NewBuddyLabel(this, "Label2", QStringLiteral("组别名称"), TxtGroupName);
    mnuAddnew = NewButton(this, "mnuAddnew", QStringLiteral("新 增  "), true);
    mnuAddnew->setToolTip(QStringLiteral("新增一个用户组别！"));
    mnuEdit = NewButton(this, "mnuEdit", QStringLiteral("修 改  "), true);
    mnuEdit->setToolTip(QStringLiteral("修改列表当前选定的行所对应的记录！"));
    mnuDelete = NewButton(this, "mnuDelete", QStringLiteral("删 除  "), true);
    mnuDelete->setToolTip(QStringLiteral("删除列表当前选定的行所对应的记录！"));
    mnuSave = NewButton(this, "mnuSave", QStringLiteral("保 存  "), true);
    mnuSave->setToolTip(QStringLiteral("保存所对应的组别记录的内容！"));
    mnuExit = NewButton(this, "mnuExit", QStringLiteral("退 出  "), true);
    mnuExit->setToolTip(QStringLiteral("退出当前界面！"));

    auto* boxes = new QGridLayout;
    boxes->addWidget(Label1, 0, 0);
    boxes->addWidget(TxtGroupID, 0, 1);
    boxes->addWidget(Label2, 1, 0);
    boxes->addWidget(TxtGroupName, 1, 1);
    boxes->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {mnuAddnew, mnuEdit, mnuDelete, mnuSave, mnuExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GrdData, 1);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    resize(460, 420);

    connect(mnuAddnew, &QPushButton::clicked, this, &frmGroup::mnuAddnew_Click);
    connect(mnuEdit, &QPushButton::clicked, this, &frmGroup::mnuEdit_Click);
    connect(mnuDelete, &QPushButton::clicked, this, &frmGroup::mnuDelete_Click);
    connect(mnuSave, &QPushButton::clicked, this, &frmGroup::mnuSave_Click);
    connect(mnuExit, &QPushButton::clicked, this, &frmGroup::mnuExit_Click);
    connect(GrdData, &FlexGrid::DblClick, this, [this](int) { GrdData_DblClick(); });
    // Lets eventFilter turn Enter on the grid into a double-click.
    GrdData->installEventFilter(this);

    // The window opens with empty, locked boxes before the first load.
    setIdle();
    TxtGroupID->clear();
    TxtGroupName->clear();
    Form_Load();
}

void frmGroup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!centred_) {
        centred_ = true;
        if (MDIMain* main = MDIMain::loaded())
            ClsMainBase::CenterForm(main, this);
    }
}

bool frmGroup::eventFilter(QObject* watched, QEvent* event)
{
    // Consumes Return and Enter on the grid, so they act as a double-click instead of reaching the
    // grid.
    if (watched == GrdData && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            GrdData_DblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds the grid from scratch. Because the query runs before Clear, a failing query leaves the
// old rows in place.
void frmGroup::Form_Load()
{
    try {
        Recordset rs = GroupStore::List();
        GrdData->Clear();
        GrdData->setRows(1);
        GrdData->setCols(3);
        MainCls().SetGridHead(*GrdData, {QStringLiteral("组别代号"), QStringLiteral("组别名称")});
        MainCls().SetGridColWidth(*GrdData, {1000, 2700});
        GrdData->setRedraw(false);
        MainCls().SetFillGridRec(*GrdData, rs);
        GrdData->setRedraw(true);
    } catch (const DbError& e) {
        // Turns repainting back on in case the failure came after it was switched off during the
        // fill.
        GrdData->setRedraw(true);
        showError(e);
    }
}

// Only locks the boxes. Their text and IsEditMode are left as they are.
void frmGroup::setIdle()
{
    for (QLineEdit* box : {TxtGroupID, TxtGroupName}) {
        SetBoxColour(box, kLockedColour);
        box->setEnabled(false);
    }
}

// Row 0 is the header, so row 0 and rows past the last one count as no selection. A row whose code
// trims to empty also counts as none.
bool frmGroup::selected(QString& code, QString& name) const
{
    const int row = GrdData->Row();
    if (row < 1 || row >= GrdData->Rows())
        return false;
    code = Trim(GrdData->TextMatrix(row, kColCode));
    name = Trim(GrdData->TextMatrix(row, kColName));
    return !code.isEmpty();
}

void frmGroup::mnuAddnew_Click()
{
    // 0 makes the next Save add a new group with the typed code.
    IsEditMode = 0;
    for (QLineEdit* box : {TxtGroupID, TxtGroupName}) {
        SetSystemColour(box);
        box->setEnabled(true);
        box->clear();
    }
    TxtGroupID->setFocus();
}

void frmGroup::mnuEdit_Click()
{
    QString code, name;
    if (!selected(code, name))
        return;
    IsEditMode = 1;
    TxtGroupID->setText(code);
    TxtGroupName->setText(name);
    // The code names the group everywhere; only the name can change.
    SetBoxColour(TxtGroupID, kLockedColour);
    TxtGroupID->setEnabled(false);
    SetSystemColour(TxtGroupName);
    TxtGroupName->setEnabled(true);
    TxtGroupName->setFocus();
}

void frmGroup::mnuSave_Click()
{
    // The trimmed values are what get checked and stored.
    const QString code = Trim(TxtGroupID->text());
    const QString name = Trim(TxtGroupName->text());
    if (code.isEmpty()) {
        MsgBox(QStringLiteral("请填上组别号!"), mb::Exclamation);
        return;
    }
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("请填上组别名称!"), mb::Exclamation);
        return;
    }
    try {
        // With IsEditMode still -1, neither store call runs.
        if (IsEditMode == 0) {
            // On CodeTaken the boxes stay open with the code selected for retyping.
            if (GroupStore::Add(code, name) == GroupStore::AddResult::CodeTaken) {
                MsgBox(QStringLiteral("已经有这组别代号！"), mb::Exclamation);
                TxtGroupID->setFocus();
                TxtGroupID->selectAll();
                return;
            }
        } else if (IsEditMode == 1) {
            GroupStore::Rename(code, name);
        }
    } catch (const DbError& e) {
        showError(e);
        return;
    }
    setIdle();
    TxtGroupID->clear();
    TxtGroupName->clear();
    Form_Load();
}

void frmGroup::mnuDelete_Click()
{
    QString code, name;
    if (!selected(code, name))
        return;
    try {
        // The delivered check runs before any question, so a delivered group is refused without
        // asking.
        if (GroupStore::IsDelivered(code)) {
            MsgBox(QStringLiteral("不能删除系统记录!"), mb::Critical);
            return;
        }
        if (MsgBox(QStringLiteral("决定要删除 \n") + name + QStringLiteral("\n的组别资料吗？"), mb::YesNo | mb::Question)
            != mb::Yes)
            return;
        // The second question appears only when live users exist. Declining either question
        // returns without a reload.
        if (GroupStore::HasLiveUsers(code)
            && MsgBox(QStringLiteral("这个组别里包含用户，删除操作会删除组别里的用户，要删除吗？"),
                      mb::YesNo | mb::Exclamation)
                != mb::Yes)
            return;
        GroupStore::Delete(code);
    } catch (const DbError& e) {
        showError(e);
    }
    // Reached after a deletion or after a database failure.
    Form_Load();
}

void frmGroup::GrdData_DblClick()
{
    QString code, name;
    if (!selected(code, name))
        return;
    // Any ShowMode other than "SL" or "BS" makes the double-click do nothing.
    if (ShowMode == u"SL") {
        // The user window may have closed since it asked for a group.
        if (PickTarget)
            PickTarget->setText(code);
        // The picker closes even when PickTarget is gone, so the pick is simply lost.
        placedWidget(this)->close();
    } else if (ShowMode == u"BS") {
        // In browse mode a double-click acts as Edit on that row.
        mnuEdit_Click();
    }
}

void frmGroup::mnuExit_Click()
{
    placedWidget(this)->close();
}

} // namespace pellory
