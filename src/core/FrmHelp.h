#pragma once
// The help window: six first steps for a new user.
#include <QWidget>

class QLabel;

namespace pellory {

class FrmHelp : public QWidget {
    Q_OBJECT
public:
    explicit FrmHelp(QWidget* parent = nullptr);

    QLabel* LblTitle = nullptr;
    QLabel* LblA = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* LblWebURL = nullptr;

    // The address the help and about windows name for support mail.
    static QString SupportMail();
};

} // namespace pellory
