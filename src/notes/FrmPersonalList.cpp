/*
 * A list window for one note kind shows its rows in a grid, filtered by the month of a date
 * picker, a month box and, for memos and plans, a not-done box. Form_Load fits the window to the
 * screen and the MDI area, sets the grid heads and widths, fills the first list and sets loaded_.
 * Only after that do filter changes refill the grid. Adding and changing go through the kind's
 * shared entry window in runEntry, which refreshes the list after a save. busy_ drops a refresh
 * asked for while another is running.
 */
#include "notes/FrmPersonalList.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "core/ListWindow.h"
#include "core/MDIMain.h"
#include "notes/FrmPersonalDtl.h"
#include "platform/Accessible.h"
#include "platform/Application.h"
#include "platform/DbCause.h"
#include "platform/DbError.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pellory {

namespace {

// The size the window opens with, in twips.
constexpr int kWidthTwips = 10200;
// Both sizes are turned into pixels in Form_Load and then capped there.
constexpr int kHeightTwips = 6600;

// heads and widths pair up column by column; the first column has an empty heading and width 0. A
// null notDoneCaption means the kind has no not-done box, and monthAtOpen is the month box's first
// state.
struct Look {
    const char* name;
    const char* caption;
    QStringList heads;
    QList<int> widths;
    const char* monthCaption;
    const char* notDoneCaption;
    bool monthAtOpen;
};

// Built once on the first call; any kind that is neither Memo nor Plan gets the note look.
const Look& lookOf(NoteKind kind)
{
    static const Look memo{"FrmMemo", "个人备忘录",
                           {QString(), QStringLiteral("日期"), QStringLiteral("备忘录内容"), QStringLiteral("是否已执行"),
                            QStringLiteral("需要提醒")},
                           {0, 1200, 5000, 1000, 1000}, "备忘录年月", "未完成", true};
    static const Look plan{"FrmPlan", "个人收支计划",
                           {QString(), QStringLiteral("计划年月"), QStringLiteral("计划内容"), QStringLiteral("是否执行"),
                            QStringLiteral("需要提醒")},
                           {0, 1200, 5000, 1000, 1000}, "计划年月", "未完成计划", false};
    static const Look note{"FrmNote", "个人记事本",
                           {QString(), QStringLiteral("记事日期"), QStringLiteral("记事内容")},
                           {0, 1200, 7000}, "记事年月", nullptr, true};
    switch (kind) {
    case NoteKind::Memo: return memo;
    case NoteKind::Plan: return plan;
    case NoteKind::Note: break;
    }
    return note;
}

} // namespace

FrmPersonalList::FrmPersonalList(NoteKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    const Look& look = lookOf(kind);
    setObjectName(QLatin1String(look.name));
    setWindowTitle(QString::fromUtf8(look.caption));

    GrdData = Named(new FlexGrid(this), "GrdData");
    GrdData->setToolTip(QStringLiteral("双击列表当前选定的行（或按回车键）可以修改这一行！"));
    // Lets eventFilter turn Enter and Delete on the grid into edit and delete.
    GrdData->installEventFilter(this);
    DTPicker = Named(new QDateEdit(QDate::currentDate(), this), "DTPicker");
    DTPicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DTPicker->setCalendarPopup(true);
    ChkOK = Named(new QCheckBox(QString::fromUtf8(look.monthCaption), this), "ChkOK");
    // Memos and notes open with the month filter ticked, plans with it unticked.
    ChkOK->setChecked(look.monthAtOpen);
    // The picker's own label reads as the month filter it belongs to.
    auto* monthLabel = new QLabel(QStringLiteral("月份"), this);
    LabelBox(monthLabel, DTPicker);
    if (look.notDoneCaption) {
        ChkIsOK = Named(new QCheckBox(QString::fromUtf8(look.notDoneCaption), this), "ChkIsOK");
        // The not-done box starts ticked, so the list opens showing only unfinished rows.
        ChkIsOK->setChecked(true);
    }
    CmdAddnew = Named(new QPushButton(QStringLiteral("新增(&A)"), this), "CmdAddnew");
    CmdEdit = Named(new QPushButton(QStringLiteral("修改(&E)"), this), "CmdEdit");
    CmdDelete = Named(new QPushButton(QStringLiteral("删除(&D)"), this), "CmdDelete");
    CmdRefresh = Named(new QPushButton(QStringLiteral("刷新(&R)"), this), "CmdRefresh");
    CmdExit = Named(new QPushButton(QStringLiteral("退出(&X)"), this), "CmdExit");

    auto* filters = new QHBoxLayout;
    filters->addWidget(monthLabel);
    filters->addWidget(DTPicker);
    filters->addWidget(ChkOK);
    if (ChkIsOK)
        filters->addWidget(ChkIsOK);
    filters->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(GrdData, 1);
    layout->addLayout(ButtonRow({CmdAddnew, CmdEdit, CmdDelete, CmdRefresh}, {CmdExit}));

    // Until Form_Load sets loaded_, box toggles and date changes, including the ones the setup
    // makes itself, query nothing.
    auto refresh = [this] {
        if (loaded_)
            guarded([this] { CmdRefresh_Click(); });
    };
    connect(ChkOK, &QCheckBox::toggled, this, refresh);
    if (ChkIsOK)
        connect(ChkIsOK, &QCheckBox::toggled, this, refresh);
    connect(DTPicker, &QDateEdit::dateChanged, this, refresh);
    OnClick(CmdRefresh, this, &FrmPersonalList::CmdRefresh_Click);
    WireListCommands(this);
    OnRecordDoubleClick(GrdData, this, &FrmPersonalList::CmdEdit_Click);
}

// Gives the object name of a kind's window without building one.
QString FrmPersonalList::NameOf(NoteKind kind)
{
    return QLatin1String(lookOf(kind).name);
}

FrmPersonalDtl& FrmPersonalList::EntryWindow() const
{
    return FrmPersonalDtl::Default(kind_);
}

void FrmPersonalList::Form_Load()
{
    // In an MDI area the widget to size and close is the sub-window frame, not this widget. The
    // size is capped by the screen's free area and, when the area is visible, by its viewport.
    QWidget* placed = placedWidget(this);
    auto* sub = qobject_cast<QMdiSubWindow*>(placed);
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    const QScreen* screen = placed->screen() ? placed->screen() : QGuiApplication::primaryScreen();
    QSize size(twips::toPixels(kWidthTwips), twips::toPixels(kHeightTwips));
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size());
    if (area && area->isVisible())
        size = size.boundedTo(area->viewport()->size());
    placed->resize(size);
    if (MDIMain* main = MDIMain::loaded())
        MainCls().CenterForm(main, this);

    {
        // Setting today is no change of month by the user.
        const QSignalBlocker quiet(DTPicker);
        DTPicker->setDate(QDate::currentDate());
    }
    const Look& look = lookOf(kind_);
    MainCls().SetGridHead(*GrdData, look.heads);
    MainCls().SetGridColWidth(*GrdData, look.widths);
    const QString month = NoteStore::MonthOf(DTPicker->date());
    // loaded_ is set before the plan's first refresh so that later box changes refill the list;
    // the refresh itself does not check loaded_.
    loaded_ = true;
    if (kind_ == NoteKind::Plan) {
        // The boxes decide the plan list from the start: every plan not done.
        CmdRefresh_Click();
        return;
    }
    // This month's rows (memo: not done), whatever the boxes show.
    fill(NoteStore::List(kind_, true, month, true));
}

// setRows(1) keeps only the heading row. The Redraw guard turns drawing back on even if the fill
// throws.
void FrmPersonalList::fill(Recordset rs)
{
    GrdData->setRows(1);
    GrdData->setRedraw(false);
    struct Redraw {
        FlexGrid* grid;
        ~Redraw() { grid->setRedraw(true); }
    } redraw{GrdData};
    MainCls().SetFillGridRec(*GrdData, rs);
}

void FrmPersonalList::CmdRefresh_Click()
{
    // A refresh asked for while one runs, for example by a signal during the fill, is dropped.
    // Done clears busy_ on every way out, including a throw.
    if (busy_)
        return;
    busy_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{busy_};

    // The note window has no not-done box, so its fourth argument is always false.
    fill(NoteStore::List(kind_, ChkOK->isChecked(), NoteStore::MonthOf(DTPicker->date()),
                            ChkIsOK && ChkIsOK->isChecked()));
    MDIMain* main = MDIMain::loaded();
    if (!main)
        return;
    // The main window is told only after a memo or plan refresh, and only when it is loaded.
    if (kind_ == NoteKind::Memo)
        main->ImgActive();
    else if (kind_ == NoteKind::Plan)
        main->PicActive();
}

// EditSno is set only for a change; on an add the old value stays, and EditMode 0 ignores it. The
// list is refreshed only when the entry window ends with IsCancel false.
void FrmPersonalList::runEntry(qint32 editMode, const QString& sno)
{
    FrmPersonalDtl& entry = EntryWindow();
    entry.EditMode = editMode;
    if (editMode == 1)
        entry.EditSno = sno;
    entry.Form_Load();
    entry.exec();
    if (!entry.IsCancel)
        CmdRefresh_Click();
}

void FrmPersonalList::CmdAddnew_Click()
{
    runEntry(0, QString());
}

void FrmPersonalList::CmdEdit_Click()
{
    // Fewer than two rows means only the heading is there, so there is nothing to change.
    const int row = GrdData->Row();
    if (GrdData->Rows() < 2 || row < 1 || row >= GrdData->Rows())
        return;
    // The key shows as a number with two decimals ("12.00").
    const std::optional<qint64> sno = NoteStore::ParseSno(GrdData->TextMatrix(row, NoteStore::ColSno));
    if (!sno)
        return;
    // The parsed key goes on as plain digits, for example "12" rather than "12.00".
    runEntry(1, QString::number(*sno));
}

void FrmPersonalList::CmdDelete_Click()
{
    const int row = GrdData->Row();
    // Unlike editing, deleting with no row chosen says so instead of returning quietly.
    if (row < 1 || row >= GrdData->Rows()) {
        MsgBox(QStringLiteral("请选择一个明细!"), mb::Exclamation);
        return;
    }
    const std::optional<qint64> sno = NoteStore::ParseSno(GrdData->TextMatrix(row, NoteStore::ColSno));
    if (!sno)
        return;
    if (MsgBox(QStringLiteral("确定要删除吗?"), mb::YesNo | mb::Question) != mb::Yes)
        return;
    try {
        NoteStore::Delete(kind_, *sno);
    } catch (const DbError& e) {
        MsgBox(dbFailureText(e), mb::Critical);
        return;
    }
    CmdRefresh_Click();
}

void FrmPersonalList::CmdExit_Click()
{
    // Closing the placed widget also closes the MDI frame when there is one.
    placedWidget(this)->close();
}

// Enter, Return and Delete on the grid are consumed here; every other key and object goes to the
// base filter.
bool FrmPersonalList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GrdData && event->type() == QEvent::KeyPress) {
        // The keyboard ways of the double-click and of the delete button.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { CmdEdit_Click(); });
            return true;
        }
        if (key == Qt::Key_Delete) {
            guarded([this] { CmdDelete_Click(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pellory
