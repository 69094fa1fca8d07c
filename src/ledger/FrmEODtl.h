#pragma once
// The record window: adds one income or expense row, or edits one, and with
// a transfer item also the receiving row on a second account. The record
// list and the wizards set its public members, show it modally and read
// SaveOK afterwards. The statements themselves are InExWriter's.
#include "core/DetailDialog.h"
#include "platform/Value.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace pellory {

struct InExValues;

class FrmEODtl : public DetailDialog {
    Q_OBJECT
public:
    explicit FrmEODtl(QWidget* parent = nullptr);

    // The one window every opener uses; created on first use.
    static FrmEODtl& Default();

    // Set by the opener before the window is shown.
    qint32 EditMode = 0;     // 0 adds a row, 1 edits the row DtlID
    QString ClassCode;       // item code: decides the transfer controls
    QString ClassName;       // item name, preselected in CboType
    QString AccountName;     // account name, preselected in CboActName
    QString InOutKind;       // "ENTRY" or "OUT"
    QString DtlID;           // the row to edit
    // Read by the opener: true only after a successful save.
    bool SaveOK = false;

    // Fills the boxes from the row DtlID (edit) or with empty values (add).
    void FillForm();

    QComboBox* CboType;
    QComboBox* CboActName;
    QLineEdit* TxtMsum;
    QDateEdit* DTPicker;
    QLineEdit* TxtRemark;
    QCheckBox* ChkOK;
    QGroupBox* FrameA;
    QComboBox* CboActNm;
    QPushButton* CmdOk;
    QPushButton* CmdExit;
    QLineEdit* TxtType;

    // Fills the lists and the boxes for this opening; showing the window runs
    // it when the opener has not.
    void Form_Load() override;
    void CmdOk_Click();
    void CmdExit_Click();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTransferControls();
    void readTransferState(const Value& target);
    // The checks of a save; fills v and returns true when the save may go on.
    bool gatherValues(InExValues& v);
    bool refuse(QWidget* box, const QString& text);

    // The row of this opening's edit was there when the boxes were filled.
    bool rowFound_ = false;
    // A box of our own (a message) took the focus: coming back is no new activation.
    bool ownBoxActive_ = false;
};

} // namespace pellory
