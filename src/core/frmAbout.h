#pragma once
// The about window: title, version, a short description, an animated
// picture and a support mail link.
#include <QDialog>

class QLabel;
class QPushButton;

namespace pellory {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* Gif89a = nullptr;
    QLabel* picIcon = nullptr;
    QLabel* LblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblMail = nullptr;
    QPushButton* CmdOk = nullptr;

    // What the mail link opens.
    static QString MailLink();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace pellory
