#pragma once
// The add-user wizard: one page of four numbered steps that adds one user
// (id, name, group, password) to IUser. Each opening is a window of its own.
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pellory {

class FrmWizard_AddUser : public QWidget {
    Q_OBJECT
public:
    explicit FrmWizard_AddUser(QWidget* parent = nullptr);

    QGroupBox* FraA = nullptr;
    QLabel* LblA = nullptr;
    QLineEdit* TxtUserID = nullptr;
    QLabel* LblB = nullptr;
    QLineEdit* TxtUserName = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* CboItem = nullptr;
    // The group codes, in the order of the names in CboItem (never shown).
    QListWidget* LstItem = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* TxtPWD = nullptr;
    QLineEdit* TxtPWD2 = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    // Refills the group lists (live groups by code) and selects the first.
    void LoadGroups();
    // Checks the boxes and adds the user; the window closes after success.
    void CmdOk_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refuse(QLineEdit* box, const QString& text);

    bool centred_ = false;
};

} // namespace pellory
