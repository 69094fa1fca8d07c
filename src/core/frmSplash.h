#pragma once
// The splash window: product title, version and the signed-on user while the
// program opens its database; after a second, or at once on a key or a click,
// it switches off the menus that need a login, shows the main window and
// closes.
#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

namespace pellory {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    QLabel* imgLogo = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblLicenseTo = nullptr;
    QLabel* lblCopyright = nullptr;
    QFrame* Frame1 = nullptr;
    QTimer* Timer1 = nullptr;

    // The name of the user signed on to this desktop (at most 255 characters).
    static QString LogonUserName();

public slots:
    void Timer1_Timer();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowMainWindow();
    bool handedOver_ = false;
};

} // namespace pellory
