/*
 * Keeps the codes of one group in a modal dialog. A grid lists what InfoSQL returns, under the
 * heads and widths the launcher handed in. A frame below holds the code, the name and, for the
 * currency group only, the rate. New and Edit fill the frame and set IsEditMode. Save checks the
 * boxes, then inserts or updates through CodeStore. Delete checks the system flag, asks, then
 * checks the creator before it removes the row. Save and Delete both end in FormInitial, which
 * reloads the grid and empties and locks the boxes.
 */
#include "ledger/FrmInfo.h"

#include "platform/DbCause.h"
#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "ledger/CodeStore.h"
#include "ledger/ModFunction.h"
#include "platform/Accessible.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace pellory {

namespace {

// Grid columns after the row numbers: the hidden row id, the code, the name.
constexpr int kColId = 1;
constexpr int kColCode = 2;
constexpr int kColName = 3;

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

FrmInfo::FrmInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmInfo"));
    setWindowTitle(QStringLiteral("基础信息"));
    setModal(true);

    GrdData = Named(new FlexGrid(this), "GrdData");
    FrameA = Named(new QFrame(this), "FrameA");
    FrameA->setFrameShape(QFrame::StyledPanel);
    LblSno = Named(new QLabel(QStringLiteral("代号"), FrameA), "LblSno");
    TxtSno = Named(new QLineEdit(FrameA), "TxtSno");
    LblInfo = Named(new QLabel(QStringLiteral("内容"), FrameA), "LblInfo");
    TxtInfo = Named(new QLineEdit(FrameA), "TxtInfo");
    LblBillRate = Named(new QLabel(QStringLiteral("汇率"), FrameA), "LblBillRate");
    TxtBillRate = Named(new QLineEdit(FrameA), "TxtBillRate");
    CmdAddnew = button(this, "CmdAddnew", QStringLiteral("新建"));
    CmdEdit = button(this, "CmdEdit", QStringLiteral("修改"));
    CmdDelete = button(this, "CmdDelete", QStringLiteral("删除"));
    CmdSave = button(this, "CmdSave", QStringLiteral("保存"));
    CmdExit = button(this, "CmdExit", QStringLiteral("退出"));

    // The code is always generated or taken from the list, never typed.
    TxtSno->setReadOnly(true);
    TxtSno->setEnabled(false);
    // The rate row stays hidden until Form_Load, New or Edit finds the currency group.
    LblBillRate->setVisible(false);
    TxtBillRate->setVisible(false);
    MainCls().InstallAmountFilter(TxtBillRate);
    InstallEnterMovesOn(TxtSno, true);
    InstallEnterMovesOn(TxtInfo);
    InstallEnterMovesOn(TxtBillRate);
    ResetRefusedColourOnChange(TxtInfo);
    ResetRefusedColourOnChange(TxtBillRate);

    auto* boxes = new QGridLayout(FrameA);
    boxes->addWidget(LblSno, 0, 0);
    boxes->addWidget(TxtSno, 0, 1);
    boxes->addWidget(LblInfo, 1, 0);
    boxes->addWidget(TxtInfo, 1, 1);
    boxes->addWidget(LblBillRate, 2, 0);
    boxes->addWidget(TxtBillRate, 2, 1);
    boxes->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CmdAddnew, CmdEdit, CmdDelete, CmdSave, CmdExit})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GrdData, 1);
    layout->addWidget(FrameA);
    layout->addLayout(buttons);
    setTabOrder(TxtInfo, TxtBillRate);
    setTabOrder(TxtBillRate, CmdSave);
    resize(540, 460);

    connect(CmdAddnew, &QPushButton::clicked, this, &FrmInfo::CmdAddnew_Click);
    connect(CmdEdit, &QPushButton::clicked, this, &FrmInfo::CmdEdit_Click);
    connect(CmdDelete, &QPushButton::clicked, this, &FrmInfo::CmdDelete_Click);
    connect(CmdSave, &QPushButton::clicked, this, &FrmInfo::CmdSave_Click);
    connect(CmdExit, &QPushButton::clicked, this, &FrmInfo::CmdExit_Click);
    // A double-click on a row does what Edit does.
    connect(GrdData, &FlexGrid::DblClick, this, [this](int) { CmdEdit_Click(); });
    LblSno->setBuddy(TxtSno);
    LblInfo->setBuddy(TxtInfo);
    LblBillRate->setBuddy(TxtBillRate);
    NameLabelledBoxes(this);
}

void FrmInfo::AcceptFieldName(const QStringList& heads)
{
    // Fewer than two heads are ignored and the previous ones kept.
    if (heads.size() >= 2)
        heads_ = heads;
}

void FrmInfo::AcceptGridColWidth(const QList<int>& widths)
{
    if (widths.size() >= 2)
        widths_ = widths;
}

bool FrmInfo::isCurrency() const
{
    return CodePrefix == QStringView(codegroup::Currency);
}

void FrmInfo::InitInfoGrid()
{
    // Without two heads and two widths the grid is left exactly as it was, headings and all.
    if (heads_.size() < 2 || widths_.size() < 2)
        return;
    GrdData->Clear();
    GrdData->setRows(1);
    // One column more than the heads, because column 0 carries the row numbers under "ID": three
    // heads give four columns.
    GrdData->setCols(static_cast<int>(heads_.size()) + 1);
    GrdData->setColWidth(0, 550);
    GrdData->setColAlignment(0, flex::AlignCenterCenter);
    GrdData->setFixedAlignment(0, flex::AlignCenterCenter);
    GrdData->setTextMatrix(0, 0, QStringLiteral("ID"));
    for (int i = 0; i < heads_.size(); ++i)
        GrdData->setTextMatrix(0, i + 1, heads_[i]);
    // Extra widths are dropped: with three heads and four widths, columns 1 to 3 take the first
    // three widths and the fourth is ignored.
    for (int i = 0; i < widths_.size() && i + 1 < GrdData->Cols(); ++i)
        GrdData->setColWidth(i + 1, widths_[i]);
}

void FrmInfo::fillGrid()
{
    InitInfoGrid();
    Recordset rs = DbConnection.Execute(InfoSQL);
    // Cuts the grid back to its heading row before filling, which matters when InitInfoGrid
    // returned early and cleared nothing.
    GrdData->setRows(1);
    MainCls().SetFillGridRec(*GrdData, rs);
}

void FrmInfo::setNameBoxesOpen(bool open)
{
    // Only the name box opens and closes; the price box is never disabled
    // and keeps the colour that the load or the last reset gave it.
    TxtInfo->setEnabled(open);
    if (open)
        SetSystemColour(TxtInfo);
    else
        SetBoxColour(TxtInfo, kLockedColour);
    // The code box is painted locked in both states, since it is never typed into.
    SetBoxColour(TxtSno, kLockedColour);
}

void FrmInfo::FormInitial()
{
    fillGrid();
    TxtSno->clear();
    TxtInfo->clear();
    TxtBillRate->clear();
    setNameBoxesOpen(false);
    // Unlike Form_Load, this paints the rate box locked for every group; its visibility stays as
    // New or Edit left it.
    SetBoxColour(TxtBillRate, kLockedColour);
}

void FrmInfo::Form_Load()
{
    // A second call, such as the one from showEvent after the opener already loaded the window,
    // does nothing.
    if (loaded_)
        return;
    loaded_ = true;
    MainCls().FormAnimB4(this);
    fillGrid();
    TxtSno->clear();
    TxtInfo->clear();
    setNameBoxesOpen(false);
    LblBillRate->setVisible(isCurrency());
    TxtBillRate->setVisible(isCurrency());
    if (isCurrency())
        SetBoxColour(TxtBillRate, kLockedColour);
}

void FrmInfo::showEvent(QShowEvent* event)
{
    Form_Load();
    QDialog::showEvent(event);
    ModFunction::GrowInOnce(this, animated_);
}

void FrmInfo::done(int result)
{
    // InfoSQL is emptied however the dialog ends, since close reaches done through reject.
    InfoSQL.clear();
    QDialog::done(result);
}

int FrmInfo::currentDataRow() const
{
    const int row = GrdData->Row();
    // Row 0 is the heading row, so 0 doubles as "no data row"; a Row past the last row also gives
    // 0.
    return row >= 1 && row < GrdData->Rows() ? row : 0;
}

void FrmInfo::CmdAddnew_Click()
{
    const QString code = CodeStore(CodePrefix).NextCode();
    // An empty code means the group has no free number left; the boxes and IsEditMode stay as they
    // were.
    if (code.isEmpty()) {
        MsgBox(LblSno->text() + QStringLiteral("已用到本组的最大序号99，不能再新建！"), mb::Exclamation);
        return;
    }
    IsEditMode = 0;
    setNameBoxesOpen(true);
    TxtSno->setText(code);
    TxtInfo->clear();
    TxtInfo->setFocus();
    LblBillRate->setVisible(isCurrency());
    TxtBillRate->setVisible(isCurrency());
    if (isCurrency())
        TxtBillRate->setText(QStringLiteral("1.0000"));
}

void FrmInfo::CmdEdit_Click()
{
    const int row = currentDataRow();
    // Edit needs a data row with an id; otherwise the frame is left untouched.
    if (row == 0 || Trim(GrdData->TextMatrix(row, kColId)).isEmpty())
        return;
    IsEditMode = 1;
    const QString code = Trim(GrdData->TextMatrix(row, kColCode));
    TxtSno->setText(code);
    TxtInfo->setText(Trim(GrdData->TextMatrix(row, kColName)));
    setNameBoxesOpen(true);
    TxtInfo->setFocus();
    if (isCurrency()) {
        LblBillRate->setVisible(true);
        TxtBillRate->setVisible(true);
        // The rate is read from the store, not the grid, and shown with four decimals: 6.5 shows
        // as 6.5000.
        TxtBillRate->setText(QString::number(CodeStore::PriceOf(code), 'f', 4));
    }
}

void FrmInfo::CmdSave_Click()
{
    const QString code = Trim(TxtSno->text());
    // The code box cannot be typed into, so an empty code means neither New nor Edit ran; there is
    // nothing to colour or focus.
    if (code.isEmpty()) {
        MsgBox(LblSno->text() + QStringLiteral("不能为空！"), mb::Exclamation);
        return;
    }
    if (Trim(TxtInfo->text()).isEmpty()) {
        MsgBox(LblInfo->text() + QStringLiteral("不能为空！"), mb::Exclamation);
        SetBoxColour(TxtInfo, kRefusedColour);
        TxtInfo->setFocus();
        return;
    }
    // For any other group the optional holds 0.0, so the check below passes and 0 is written as
    // the rate; for currencies a text ParseRate refuses gives no value.
    const std::optional<double> typedRate = isCurrency() ? CodeStore::ParseRate(TxtBillRate->text()) : 0.0;
    if (!typedRate) {
        // Pasted text that is not exactly a number is never stored as some
        // other price.
        MsgBox(QStringLiteral("请输入正确的汇率!"), mb::Exclamation);
        SetBoxColour(TxtBillRate, kRefusedColour);
        TxtBillRate->setFocus();
        return;
    }
    // A rate that parses can still be refused here when it is empty or zero.
    if (isCurrency() && !CodeStore::RateAcceptable(TxtBillRate->text())) {
        MsgBox(QStringLiteral("汇率不能为空或为零!"), mb::Exclamation);
        SetBoxColour(TxtBillRate, kRefusedColour);
        TxtBillRate->setFocus();
        return;
    }
    const double rate = *typedRate;
    const CodeStore store(CodePrefix);
    try {
        // IsEditMode picks insert or update; only the insert is given the login id.
        if (IsEditMode == 0)
            store.Insert(code, TxtInfo->text(), rate, MainCls().PubLoginID());
        else
            store.Update(code, TxtInfo->text(), rate);
    } catch (const DbError& e) {
        // On a database error the boxes keep what was typed, so Save can be pressed again.
        MsgBox(dbFailureText(e), mb::Critical);
        return;
    }
    MsgBox(QStringLiteral("保存成功！"), mb::Information);
    // IsEditMode keeps its last value until New or Edit sets it again.
    FormInitial();
}

void FrmInfo::CmdDelete_Click()
{
    const int row = currentDataRow();
    if (row == 0)
        return;
    const QString idCell = Trim(GrdData->TextMatrix(row, kColId));
    if (idCell.isEmpty())
        return;
    // The id column shows the number with two decimals; the statements get
    // the whole number.
    const qint64 id = std::llround(Value::leadingNumber(idCell));
    const QString code = Trim(GrdData->TextMatrix(row, kColCode));
    try {
        // System rows are refused before the question is asked; the creator is checked only after
        // a Yes.
        if (CodeStore::IsDelivered(CodeStore::SysOf(id))) {
            MsgBox(QStringLiteral("不能删除系统记录!"), mb::Critical);
            return;
        }
        if (MsgBox(QStringLiteral("确定要删除 \n") + Trim(GrdData->TextMatrix(row, kColName)) + QStringLiteral(" 吗?"),
                   mb::YesNo | mb::Question)
            != mb::Yes)
            return;
        const QString creator = CodeStore::CreatorOf(id);
        if (!CodeStore::MayDelete(creator, MainCls().PubLoginGroupID(), MainCls().PubLoginID())) {
            MsgBox(QStringLiteral("对不起，管理员或创建者") + creator + QStringLiteral("才能删除这条记录!"),
                   mb::Critical);
            return;
        }
        CodeStore(CodePrefix).Delete(id, code);
    } catch (const DbError& e) {
        MsgBox(dbFailureText(e), mb::Critical);
        return;
    }
    FormInitial();
}

void FrmInfo::CmdExit_Click()
{
    close();
}

} // namespace pellory
