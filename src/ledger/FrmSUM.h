#pragma once
// The filtered record list (账户收支明细): the signed-in user's income and
// expense records over a date range, narrowed to one account, one item, one
// kind and a text the remark must contain, with a total row. Every change of
// a filter lists again. The menu shows one shared list; the totals over a
// date range open further lists of their own, preset to one item row.
#include "ledger/RecordListStore.h"
#include "ledger/RefreshLoop.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace pellory {

class FlexGrid;

class FrmSUM : public QWidget {
    Q_OBJECT
public:
    explicit FrmSUM(QWidget* parent = nullptr);

    // Set by an opener before Form_Load; read once there. With SumPreset the
    // filters below are applied as a whole and nothing is listed until the
    // opener calls CmdOk_Click.
    bool SumPreset = false;
    QString SumClass;          // item code to select
    QString SumActID;          // account id to select
    bool SumByAct = false;     // only the account SumActID
    QString SumDateB;          // "YYYY-MM-DD", first day
    QString SumDateE;          // "YYYY-MM-DD", last day

    // Grid columns after the row numbers.
    enum Column { ColID = 1, ColItem = 2, ColAmount = 3, ColAccount = 4, ColDate = 5, ColRemark = 6 };

    QLabel* LblDate;
    QDateEdit* DTB;
    QLabel* LblDateTo;
    QDateEdit* DTE;
    QLabel* LblClass;
    QComboBox* CboClass;
    QListWidget* LstClass;     // the item codes, in the order of CboClass
    QCheckBox* ChkACT;
    QLabel* LblAccount;
    QComboBox* CboActName;
    QListWidget* LstActName;   // the account ids, in the order of CboActName
    QLabel* LblEnOut;
    QComboBox* CboEnOut;
    QListWidget* LstEnOut;     // "80" and "90"
    QLabel* LblRemark;
    QLineEdit* TxtRemark;
    FlexGrid* GrdData;
    QPushButton* CmdOk;
    QPushButton* CmdExit;

    // Places the window, fills the lists, applies the preset, and lists
    // (without a preset).
    void Form_Load();
    // Lists the records the filters let through, with the total row. A
    // range whose last day is before its first first puts both days on
    // today. A call while a list is being filled lists once more after it.
    void CmdOk_Click();
    void CmdExit_Click();

    // The statement a list runs for the filters as they stand, with its
    // values; an empty statement when they let none run.
    recordlist::Statement ListStatement() const;

    // How many times the records were queried (each filter change that
    // lists counts one).
    int QueryCount() const { return queries_; }

private:
    void listOnce();
    void applyPreset();
    // The filters as they stand; false when no statement may run.
    bool gatherFilter(RecordFilter& filter) const;

    QTimer* remarkTimer_;
    ledger::RefreshLoop listing_;
    int queries_ = 0;
};

} // namespace pellory
