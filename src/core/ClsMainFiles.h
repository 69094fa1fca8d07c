#pragma once
// The file dialog, backup and file copy members of ClsMain. The update
// program's ClsMain goes without them.
#include "core/ClsFileDlg.h"

#include <QString>

class QWidget;

namespace pellory {

class ClsMainFiles {
public:
    // The open-file dialog, as ClsFileDlg::FileDlgOpen; the program keeps one
    // dialog record for all its calls.
    QString FileDlgOpen(QWidget* owner, QString& fileName, const QString& filter, const QString& title);
    // Copies source to target with a cancellable progress window, asking
    // before an existing target is replaced. True when the copy completed;
    // No, Cancel and failures give false and leave the target as it was.
    bool FilesCopy(QWidget* owner, const QString& source, const QString& target);
    // FilesCopy that never raises: any error is a false.
    bool BackupFile(QWidget* owner, const QString& source, const QString& target);

private:
    ClsFileDlg fileDlg_;
};

} // namespace pellory
