/*
 * One dialog class serves memos, plans and diary notes, with captions, object name and extra boxes
 * chosen from a per-kind look table. The constructor lays out a two-column grid of labelled boxes:
 * a date for every kind, three more rows for plans, the text box last, and the done and remind
 * boxes only for kinds with flags. Form_Load returns the window to its opening state and, when
 * EditMode is 1, fills it from the stored row. CmdOk_Click checks the text, adds or updates the
 * row through NoteStore and closes with IsCancel false. Default keeps one window per kind and
 * builds a new one once the old one is destroyed.
 */
#include "notes/FrmPersonalDtl.h"

#include "core/FormHelpers.h"
#include "platform/Accessible.h"
#include "platform/Application.h"
#include "platform/DbCause.h"
#include "platform/DbError.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <exception>

namespace pellory {

namespace {

// The per-kind texts, held as UTF-8 and turned into QString with fromUtf8 where they are used.
struct Look {
    const char* name;
    const char* caption;
    const char* dateLabel;
    const char* textLabel;
    const char* emptyText;
};

// The looks are built once, on the first call; any kind that is neither Memo nor Plan gets the
// note look.
const Look& lookOf(NoteKind kind)
{
    static const Look memo{"FrmMemoDtl", "个人备忘录", "设置日期", "备忘录内容", "备忘录内容不能为空!"};
    static const Look plan{"FrmPlanDtl", "个人计划", "起始日期", "计划内容", "计划内容不能为空!"};
    static const Look note{"FrmNoteDtl", "个人记事", "记事日期", "记事内容", "记事不能为空!"};
    switch (kind) {
    case NoteKind::Memo: return memo;
    case NoteKind::Plan: return plan;
    case NoteKind::Note: break;
    }
    return note;
}

// A label for box, read out as the box's name.
QLabel* labelFor(QWidget* parent, QWidget* box, const QString& text)
{
    auto* label = new QLabel(text, parent);
    LabelBox(label, box);
    return label;
}

// Builds the database error report with its lines joined by CRLF.
QString failureText(int number, const QString& description)
{
    return dbErrorReport(number, description, QStringLiteral("\r\n"));
}

} // namespace

FrmPersonalDtl::FrmPersonalDtl(NoteKind kind, QWidget* parent) : DetailDialog(parent), kind_(kind)
{
    const Look& look = lookOf(kind);
    setObjectName(QLatin1String(look.name));
    setWindowTitle(QString::fromUtf8(look.caption));
    setModal(true);

    auto* boxes = new QGridLayout;
    int row = 0;
    // row is captured by reference, so each call puts the label in column 0 and the box in column
    // 1 of the next row: two rows for memos and notes, five for plans.
    auto addRow = [&](QWidget* box, const QString& text) {
        boxes->addWidget(labelFor(this, box, text), row, 0, Qt::AlignTop);
        boxes->addWidget(box, row++, 1);
    };

    DTPicker = dateBox("DTPicker");
    addRow(DTPicker, QString::fromUtf8(look.dateLabel));
    if (kind == NoteKind::Plan) {
        CboSeq = Named(new QComboBox(this), "CboSeq");
        DTE = dateBox("DTE");
        DTNext = dateBox("DTNext");
        addRow(CboSeq, QStringLiteral("发生频率"));
        addRow(DTE, QStringLiteral("结束日期"));
        addRow(DTNext, QStringLiteral("下次执行日期"));
    }
    auto* text = new QPlainTextEdit(this);
    text->setTabChangesFocus(true);
    if (kind == NoteKind::Note)
        TxtNote = Named(text, "TxtNote");
    else
        TxtPlan = Named(text, "TxtPlan");
    addRow(text, QString::fromUtf8(look.textLabel));
    // row - 1 is the text box's row, the last one added, so only it takes the extra height.
    boxes->setRowStretch(row - 1, 1);
    boxes->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes, 1);
    // Without flags ChkIsOK and ChkIsAlarm stay nullptr, and Form_Load and CmdOk_Click test for
    // that before touching them.
    if (NoteStore::HasFlags(kind)) {
        ChkIsOK = Named(new QCheckBox(QStringLiteral("已经完成"), this), "ChkIsOK");
        ChkIsAlarm = Named(new QCheckBox(QStringLiteral("需要提醒"), this), "ChkIsAlarm");
        auto* checks = new QHBoxLayout;
        checks->addWidget(ChkIsOK);
        checks->addWidget(ChkIsAlarm);
        checks->addStretch(1);
        layout->addLayout(checks);
    }

    CmdOk = Named(new QPushButton(QStringLiteral("确定(&O)"), this), "CmdOk");
    CmdExit = Named(new QPushButton(QStringLiteral("退出(&X)"), this), "CmdExit");
    // Enter in the text box starts a new line; it must not press a button.
    for (QPushButton* b : {CmdOk, CmdExit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdExit);
    layout->addLayout(buttons);
    // The plan window is taller to make room for its three extra rows.
    resize(460, kind == NoteKind::Plan ? 380 : 300);

    // A failure inside the save goes through guarded; the exit button needs no such guard.
    connect(CmdOk, &QPushButton::clicked, this, [this] { guarded([this] { CmdOk_Click(); }); });
    connect(CmdExit, &QPushButton::clicked, this, &FrmPersonalDtl::CmdExit_Click);
}

QDateEdit* FrmPersonalDtl::dateBox(const char* name)
{
    auto* box = Named(new QDateEdit(this), name);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    return box;
}

// The slot is picked by the kind's integer value, so the kinds must run 0 to 2. A QPointer turns
// null once its window is destroyed, and the next call then builds a fresh window with no parent.
FrmPersonalDtl& FrmPersonalDtl::Default(NoteKind kind)
{
    static QPointer<FrmPersonalDtl> shared[3];
    QPointer<FrmPersonalDtl>& slot = shared[static_cast<int>(kind)];
    if (!slot)
        slot = new FrmPersonalDtl(kind);
    return *slot;
}

void FrmPersonalDtl::Form_Load()
{
    beginLoad();
    // Nothing of an earlier showing of this shared window reaches this one.
    const QDate today = QDate::currentDate();
    DTPicker->setDate(today);
    TextBox()->clear();
    if (ChkIsOK) {
        ChkIsOK->setChecked(false);
        ChkIsAlarm->setChecked(false);
    }
    if (CboSeq) {
        DTE->setDate(today);
        DTNext->setDate(today);
        CboSeq->clear();
        for (const char* item : {"A\t只一次", "B\t每天一次", "C\t每周一次", "C\t每月一次"})
            CboSeq->addItem(QString::fromUtf8(item));
        CboSeq->setCurrentIndex(0);
    }
    // Only EditMode 1 reads a row; a key that does not parse or a row that is not found leaves the
    // opening state as it is.
    if (EditMode != 1)
        return;
    const std::optional<qint64> sno = NoteStore::ParseSno(EditSno);
    if (!sno)
        return;
    const std::optional<NoteRow> row = NoteStore::Load(kind_, *sno);
    if (!row)
        return;
    // The date is read from the first ten characters, so a stored time after the date is ignored;
    // a date that does not parse leaves today in the picker.
    const QDate stored = QDate::fromString(row->date.left(10), QStringLiteral("yyyy-MM-dd"));
    if (stored.isValid())
        DTPicker->setDate(stored);
    TextBox()->setPlainText(row->text);
    if (ChkIsOK) {
        // Only the exact "Y" ticks a box.
        ChkIsOK->setChecked(row->isOK == u"Y");
        ChkIsAlarm->setChecked(row->isAlarm == u"Y");
    }
    // With the cursor at the end, typing carries on after the stored text.
    TextBox()->moveCursor(QTextCursor::End);
}

void FrmPersonalDtl::CmdOk_Click()
{
    // A second click while a box of this save is up must not save twice.
    saveOnce([this] {
        QPlainTextEdit* text = TextBox();
        if (text->toPlainText().trimmed().isEmpty()) {
            MsgBox(QString::fromUtf8(lookOf(kind_).emptyText), mb::Critical);
            text->setFocus();
            return;
        }
        NoteFields fields;
        fields.date = DTPicker->date();
        // Line breaks and tabs at the ends are as empty as blanks.
        fields.text = text->toPlainText().trimmed();
        // Kinds without the boxes save both flags as false.
        fields.done = ChkIsOK && ChkIsOK->isChecked();
        fields.remind = ChkIsAlarm && ChkIsAlarm->isChecked();

        bool saved = false;
        try {
            if (EditMode == 0) {
                NoteStore::Add(kind_, fields);
                saved = true;
            } else if (EditMode == 1) {
                // An unparsable key leaves saved false, and so does an Update that returns false
                // because the row is gone.
                if (const std::optional<qint64> sno = NoteStore::ParseSno(EditSno))
                    saved = NoteStore::Update(kind_, *sno, fields);
            }
        } catch (const DbError& e) {
            // The window stays open with what was typed, so nothing is lost.
            MsgBox(failureText(e.number(), e.description()), mb::Critical, QStringLiteral("保存失败"));
            return;
        } catch (const std::exception& e) {
            // Any other exception is reported with error number 0 and its text in the local
            // encoding.
            MsgBox(failureText(0, QString::fromLocal8Bit(e.what())), mb::Critical, QStringLiteral("保存失败"));
            return;
        }
        if (saved) {
            MsgBox(QStringLiteral("保存成功！"), mb::Information);
        } else {
            // The row went away while the window was open. The list shows what
            // is there now.
            MsgBox(QStringLiteral("这条记录已经被删除，没有保存！"), mb::Exclamation);
        }
        // Both outcomes close with IsCancel false, so the opener refreshes its list either way.
        IsCancel = false;
        accept();
    });
}

void FrmPersonalDtl::CmdExit_Click()
{
    // IsCancel true tells the opener to skip its refresh.
    IsCancel = true;
    reject();
}

// The load runs inside guarded, so a failure while reading the row is reported instead of escaping
// the show.
void FrmPersonalDtl::loadOnShow()
{
    guarded([this] { Form_Load(); });
}

} // namespace pellory
