#pragma once
// The records of one item on one account in one month (收支明细): the list,
// and the commands that add and edit a record through the record window and
// delete one with its balance correction. The month totals windows set the
// public members, show it modally and work their totals out again when it
// closes.
#include "ledger/RecordListStore.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace pellory {

class FlexGrid;

class FrmDetail : public QDialog {
    Q_OBJECT
public:
    explicit FrmDetail(QWidget* parent = nullptr);

    // Set by the opener before the window is shown.
    QString DetailTitle;     // item name: the title, and the record window's item
    QString DetailClass;     // item code
    QString DetailMonth;     // "YYYY-MM"
    QString DetailKind;      // "ENTRY" or "OUT"
    QString DetailActID;     // AccountInfo.ID of the account listed
    QString DetailAct;       // its name

    // Grid columns after the row numbers.
    enum Column { ColID = 1, ColDate = 2, ColAmount = 3, ColAccount = 4, ColRemark = 5 };

    FlexGrid* GrdData;
    QLabel* LblTitle;
    QPushButton* CmdAddnew;
    QPushButton* CmdEdit;
    QPushButton* CmdDelete;
    QPushButton* CmdExit;

    // Sizes the window for its opening animation, then lists the records.
    // Showing the window runs it when the opener has not.
    void Form_Load();
    // Lists the records again (after every change).
    void LoadList();
    // The statement LoadList runs, with its values for the members as they
    // stand.
    recordlist::Statement ListStatement() const;

    void CmdAddnew_Click();
    void CmdEdit_Click();
    void CmdDelete_Click();
    void CmdExit_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The record id of the current grid row; 0 when no record row is current.
    qint32 currentId() const;
    // Opens the shared record window on this list's item and account.
    bool runRecordWindow(int editMode, qint32 id);

    bool loaded_ = false;
    // The opening animation has run.
    bool grown_ = false;
};

} // namespace pellory
