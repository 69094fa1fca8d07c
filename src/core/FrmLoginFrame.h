#pragma once
// The sign-in window: checks a user id and password against IUser, records
// who is signed in and switches the main window to the signed-in state
// (menus, greeting, reminders, the user's background, the backup reminder).
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pellory {

class MDIMain;

class FrmLoginFrame : public QDialog {
    Q_OBJECT
public:
    explicit FrmLoginFrame(MDIMain& main);

    QLabel* LblAppTitle = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtLoginID = nullptr;
    QComboBox* CboUserID = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtLoginPwd = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;
    QLabel* LblForgetPass = nullptr;
    QLabel* Image1 = nullptr;

    // Signs in with the id and password in the boxes; the window closes on
    // success and stays open, with the box to correct selected, on failure.
    void CmdOk_Click();
    void CboUserID_Click(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void refuse(QLineEdit* box, const QString& text);
    void switchMainWindowOn();
    void afterSignIn();

    MDIMain& main_;
    QString encodedPassword_;
    bool tabQueued_ = false;
};

} // namespace pellory
