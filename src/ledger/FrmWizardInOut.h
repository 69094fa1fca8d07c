#pragma once
// The income and expense wizards: three numbered steps (account, month,
// item) that lead to the record window for one new record of that account and
// item. The wizard closes once the record is saved and stays open for another
// try when it is not. The two wizards are this one class.
#include "ledger/InExWriter.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace pellory {

class FrmWizardInOut : public QWidget {
    Q_OBJECT
public:
    // Entry is the income wizard (FrmWizard_entry), Out the expense wizard
    // (FrmWizard_Out).
    explicit FrmWizardInOut(RecordKind kind, QWidget* parent = nullptr);

    RecordKind Kind() const { return kind_; }

    QGroupBox* FraA;
    QLabel* LblA;
    QComboBox* CboActName;
    // The account ids, in the order of the names in CboActName (never shown).
    QListWidget* LstActName;
    QLabel* LblB;
    QDateEdit* DTPicker;
    QLabel* Label1;
    QComboBox* CboItem;
    // The item codes, in the order of the names in CboItem (never shown).
    QListWidget* LstItem;
    QPushButton* CmdOk;
    QPushButton* CmdExit;

    // Fills the accounts and the items and places the window.
    void Form_Load();
    // Opens the record window for a new record of the chosen account and
    // item; closes the wizard when it was saved.
    void CmdOk_Click();
    void CmdExit_Click();

private:
    RecordKind kind_;
};

} // namespace pellory
