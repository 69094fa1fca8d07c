#pragma once
// The group window: lists the live user groups and adds, renames and deletes
// them (a deleted group takes its users with it). Opened from the menu it
// browses; opened from the user window's binoculars it is a picker, whose
// double-click hands the chosen code to that window's group box.
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pellory {

class FlexGrid;

class frmGroup : public QWidget {
    Q_OBJECT
public:
    explicit frmGroup(QWidget* parent = nullptr);

    // "BS" browse, "SL" pick; the opener sets it before each showing. Read
    // only by the grid's double-click.
    QString ShowMode;
    // Where a pick goes: the user window's group code box. The pick is
    // dropped when that window has closed.
    QPointer<QLineEdit> PickTarget;
    // 0 while a new group is entered, 1 while a group gets a new name;
    // -1 before either began.
    int IsEditMode = -1;

    FlexGrid* GrdData;
    QLabel* Label1;
    QLineEdit* TxtGroupID;
    QLabel* Label2;
    QLineEdit* TxtGroupName;
    QPushButton* mnuAddnew;
    QPushButton* mnuEdit;
    QPushButton* mnuDelete;
    QPushButton* mnuSave;
    QPushButton* mnuExit;

    // Reloads the list; the boxes and the modes stay as they are.
    void Form_Load();
    void mnuAddnew_Click();
    void mnuEdit_Click();
    void mnuSave_Click();
    void mnuDelete_Click();
    void mnuExit_Click();
    void GrdData_DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The code and name of the selected row; false when none is selected.
    bool selected(QString& code, QString& name) const;
    void setIdle();

    bool centred_ = false;
};

} // namespace pellory
