#pragma once
// The lists of memos (FrmMemo), plans (FrmPlan) and diary notes (FrmNote):
// one class, configured per kind. Each shows the live rows of its table,
// filtered by month and (memo, plan) by whether they are done, and adds,
// changes and deletes rows through its entry window. After every refresh the
// memo and plan lists have the main window check its reminder icons again,
// so the icons follow the data at once.
#include "notes/NoteStore.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QPushButton;

namespace pellory {

class FlexGrid;
class FrmPersonalDtl;

class FrmPersonalList : public QWidget {
    Q_OBJECT
public:
    explicit FrmPersonalList(NoteKind kind, QWidget* parent = nullptr);

    NoteKind Kind() const { return kind_; }
    // The window's name: FrmMemo, FrmPlan or FrmNote.
    static QString NameOf(NoteKind kind);

    FlexGrid* GrdData;
    // The month to show: any day of it.
    QDateEdit* DTPicker;
    // Ticked: only rows of the picker's month.
    QCheckBox* ChkOK;
    // Ticked: only rows not done (memo and plan; nullptr in the note list).
    QCheckBox* ChkIsOK = nullptr;
    QPushButton* CmdAddnew;
    QPushButton* CmdEdit;
    QPushButton* CmdDelete;
    QPushButton* CmdRefresh;
    QPushButton* CmdExit;

    // Places the window in the main window and fills the first list: this
    // month (memo: not done), or for plans every plan not done.
    void Form_Load();
    bool IsLoaded() const { return loaded_; }
    // Lists the rows the boxes select; the memo and plan lists then have the
    // main window check its reminder icons.
    void CmdRefresh_Click();
    void CmdAddnew_Click();
    // Changes the current row (also a double-click or Enter on it).
    void CmdEdit_Click();
    void CmdDelete_Click();
    void CmdExit_Click();

    // The entry window this list opens.
    FrmPersonalDtl& EntryWindow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(Recordset rs);
    // Shows the entry window modally; refreshes unless it was left with its
    // exit button.
    void runEntry(qint32 editMode, const QString& sno);

    NoteKind kind_;
    bool loaded_ = false;
    bool busy_ = false;
};

} // namespace pellory
