#pragma once
// The update window: the list address, the list's files and statements, the
// step marks, and the run behind "在线升级".
#include "platform/Download.h"
#include "toolwindow/ToolWindow.h"
#include "updater/UpdateItems.h"

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pellory {

class FlexGrid;

class FrmMain : public ToolWindow {
    Q_OBJECT
public:
    explicit FrmMain(QWidget* parent = nullptr);

    QPushButton* BtnUpdate = nullptr;
    QPushButton* CmdContact = nullptr;
    QPushButton* CmdVisitWeb = nullptr;
    QPushButton* CmdExit = nullptr;
    QLabel* LblPath = nullptr;
    QLineEdit* TxtBackPath = nullptr;
    FlexGrid* GrdData = nullptr;
    QListWidget* LstSQL = nullptr;
    QLabel* LblA = nullptr;
    QLabel* LblB = nullptr;
    QLabel* LblC = nullptr;
    QGroupBox* xpgroupbox1 = nullptr;
    QGroupBox* xpgroupbox2 = nullptr;
    QGroupBox* xpgroupbox3 = nullptr;
    QGroupBox* xpgroupbox4 = nullptr;

    // How long one download may receive nothing before it is given up.
    int DownloadTimeoutMs = 30000;

    enum class RunResult {
        NotRun,      // the question was answered No (or a run is under way)
        ListFailed,  // the list could not be had: nothing was done
        UpToDate,    // the installed version is the offered one or newer
        Done,        // everything installed and the new version recorded
        Failed,      // something failed: the old version stays recorded
        Stopped,     // the user stopped the run: nothing recorded
    };
    // The update run.
    RunResult BtnUpdate_Click();
    bool Running() const { return running_; }

    void CmdContact_Click();
    void CmdVisitWeb_Click();

    // The file grid: heads and widths, then only the head row.
    void iniGrddata();
    // Appends a row and makes it current.
    void InsertRow(int number, const QString& address, const QString& fileName, const QString& destination,
                   const QString& registerFlag);
    // "√" in the done column of grid row row (1 is the first file).
    void MarkRow(int row);
    // Downloads address into folder + fileName (folder ends in a separator).
    DownloadResult GetFileFromWeb(const QString& address, const QString& fileName, const QString& folder);
    // Fills the grid and LstSQL from the list at listPath.
    void UpdateList(const QString& listPath);
    // The list's items as the last UpdateList read them.
    const UpdateItems& Items() const { return items_; }

protected:
    // Closing during a run asks whether to stop it; Yes stops the downloads,
    // and the window closes once the run has ended.
    void closeRefused() override;

private:
    struct Outcome {
        RunResult result = RunResult::Failed;
        QString text;
        int style = 0;
        QString title;
    };
    Outcome run();
    Outcome installItems();
    Outcome stopped();
    void yield();

    UpdateItems items_;
    QString startVersion_;
    bool running_ = false;
    bool stopping_ = false;
};

} // namespace pellory
