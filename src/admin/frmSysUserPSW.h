#pragma once
// The password change window: the signed-in user gives the old password and
// the new one twice. The user is the one signed in when the window opened:
// the check and the change both name that user, whoever signs in later.
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pellory {

class frmSysUserPSW : public QWidget {
    Q_OBJECT
public:
    explicit frmSysUserPSW(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* TxtUserID;
    QLabel* Label2;
    QLineEdit* TxtUserName;
    QLabel* Label3;
    QLineEdit* txtOldPSW;
    QLabel* Label4;
    QLineEdit* txtNewPSW;
    QLabel* Label5;
    QLineEdit* txtRePSW;
    QPushButton* CmdOk;
    QPushButton* CmdCancel;

    void CmdOk_Click();
    void CmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refuse(QLineEdit* box, const QString& text);

    QString userId_;
    bool centred_ = false;
};

} // namespace pellory
