#pragma once
// The code window: lists the codes of one group (account types, banks,
// currencies with their prices, income or expense items), and adds, renames
// and deletes them. Its launcher sets the group, the query and the heads
// before the window loads.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pellory {

class FlexGrid;

class FrmInfo : public QDialog {
    Q_OBJECT
public:
    explicit FrmInfo(QWidget* parent = nullptr);

    // Set by the launcher before the window loads.
    QString InfoSQL;
    QString CodePrefix;
    void AcceptFieldName(const QStringList& heads);
    void AcceptGridColWidth(const QList<int>& widths);
    // Reloads the grid and empties and locks the boxes.
    void FormInitial();

    // 0 while adding a code, 1 while renaming one: what "保存" writes.
    int IsEditMode = 0;

    FlexGrid* GrdData;
    QFrame* FrameA;
    QLabel* LblSno;
    QLineEdit* TxtSno;
    QLabel* LblInfo;
    QLineEdit* TxtInfo;
    QLabel* LblBillRate;
    QLineEdit* TxtBillRate;
    QPushButton* CmdAddnew;
    QPushButton* CmdEdit;
    QPushButton* CmdDelete;
    QPushButton* CmdSave;
    QPushButton* CmdExit;

    // Lays out and fills the grid from the members above; showing the window
    // runs it when the opener has not.
    void Form_Load();

    void CmdAddnew_Click();
    void CmdEdit_Click();
    void CmdDelete_Click();
    void CmdSave_Click();
    void CmdExit_Click();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitInfoGrid();
    void fillGrid();
    bool isCurrency() const;
    // The current data row, or 0 when none is selected.
    int currentDataRow() const;
    void setNameBoxesOpen(bool open);

    QStringList heads_;
    QList<int> widths_;
    bool loaded_ = false;
    bool animated_ = false;
};

} // namespace pellory
