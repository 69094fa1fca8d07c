#pragma once
// The window that adds or changes one memo (FrmMemoDtl), plan (FrmPlanDtl)
// or diary note (FrmNoteDtl): one class, configured per kind. Each kind has
// one shared window; its list sets EditMode (and EditSno to change a row),
// shows it modally and reads IsCancel afterwards. Every showing starts from
// the opening state: today's date, boxes unticked, an empty text, unless the
// row to change fills them.
#include "core/DetailDialog.h"
#include "notes/NoteStore.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pellory {

class FrmPersonalDtl : public DetailDialog {
    Q_OBJECT
public:
    explicit FrmPersonalDtl(NoteKind kind, QWidget* parent = nullptr);

    // The one window of a kind, created on first use.
    static FrmPersonalDtl& Default(NoteKind kind);

    NoteKind Kind() const { return kind_; }

    // Set by the opener before each showing.
    qint32 EditMode = 0;   // 0 adds a row, 1 changes the row EditSno
    QString EditSno;
    // Read by the opener: true after CmdExit, false after a save. The close
    // box leaves it as it was.
    bool IsCancel = false;

    QDateEdit* DTPicker;
    // The text box: TxtPlan in the memo and plan windows, TxtNote in the
    // note window (the other one is nullptr).
    QPlainTextEdit* TxtPlan = nullptr;
    QPlainTextEdit* TxtNote = nullptr;
    // Memo and plan only.
    QCheckBox* ChkIsOK = nullptr;
    QCheckBox* ChkIsAlarm = nullptr;
    // Plan only: frequency, end date and next date. They are shown and can be
    // changed, but nothing keeps them; every opening resets them.
    QComboBox* CboSeq = nullptr;
    QDateEdit* DTE = nullptr;
    QDateEdit* DTNext = nullptr;
    QPushButton* CmdOk;
    QPushButton* CmdExit;

    QPlainTextEdit* TextBox() const { return TxtPlan ? TxtPlan : TxtNote; }

    // Resets the boxes and, to change a row, reads it. Showing the window runs
    // it when the opener has not.
    void Form_Load() override;
    void CmdOk_Click();
    void CmdExit_Click();

protected:
    void loadOnShow() override;

private:
    QDateEdit* dateBox(const char* name);

    NoteKind kind_;
};

} // namespace pellory
