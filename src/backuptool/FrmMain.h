#pragma once
// The backup tool's one window: a backup of the database file into a folder,
// a backup put back in its place while the main program is closed, and the
// check and repair of the database file.
#include "toolwindow/ToolWindow.h"

#include <QDateTime>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pellory::backuptool {

// The tool's name (its settings go by it) and its title.
inline constexpr const char* kProgramName = "Kelvadd";
inline constexpr const char* kTitle = "Trobisk";

class FrmMain : public ToolWindow {
    Q_OBJECT
public:
    explicit FrmMain(QWidget* parent = nullptr);

    QGroupBox* xpgroupbox3 = nullptr;
    QLabel* LblBackPath = nullptr;
    QLineEdit* TxtBackPath = nullptr;
    QPushButton* CmdBack = nullptr;
    QPushButton* CmdBackup = nullptr;
    QGroupBox* xpgroupbox2 = nullptr;
    QLabel* LblResPath = nullptr;
    QLineEdit* TxtResPath = nullptr;
    QPushButton* CmdRes = nullptr;
    QPushButton* CmdRestore = nullptr;
    QGroupBox* xpgroupbox1 = nullptr;
    QPushButton* CmdFix = nullptr;
    QPushButton* CmdContact = nullptr;
    QPushButton* CmdExit = nullptr;

    void CmdBack_Click();
    void CmdBackup_Click();
    void CmdRes_Click();
    void CmdRestore_Click();
    void CmdFix_Click();

    // The clock of the backup file names and of the kept files' names.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // How long a backup waits for another program that is writing the file.
    int BusyWaitMs = 5000;

    // The filter text of the backup-file dialog.
    static QString BackupFilter();

private:
    // The database file, or "" after the install-error box.
    QString databasePath();
    // Runs a long action with the window kept open and the clicks held.
    void busy(const std::function<void()>& action);
};

} // namespace pellory::backuptool
