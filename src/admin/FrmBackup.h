#pragma once
// The backup window: copies the database file into a folder the user picks,
// under a time-stamped name, and remembers the folder. The program's shared
// connection is closed around the copy and reopened afterwards, holding the
// file exclusively from then on.
#include "platform/DbError.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace pellory {

class FrmBackup : public QDialog {
    Q_OBJECT
public:
    explicit FrmBackup(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;
    QLineEdit* TxtDestination = nullptr;
    QToolButton* CmdDestination = nullptr;
    QPushButton* CmdBackup = nullptr;
    QPushButton* CmdExit = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Image1 = nullptr;

    void CmdDestination_Click();
    void CmdBackup_Click();

    // Ends the program (no system folder, or the connection could not be
    // opened again); by default as a failed start-up ends it.
    std::function<void()> EndProgram;
    // The clock of the backup file names.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // How long the copy waits for another program that is writing the file
    // at that moment.
    int BusyWaitMs = 5000;
    // How often the connection's reopening tries again while another
    // program keeps the file: it waits for as long as that program takes,
    // since the program cannot go on without its connection.
    int ReopenRetryMs = 250;

private:
    void reopen();
    bool tryReopen(int busyMs, DbFailure& failure);
};

} // namespace pellory
