/*
 * Forwards the open-file dialog to the one ClsFileDlg member and copies files through
 * CopyFileWithProgress, asking before replacing a target; BackupFile runs that copy and turns any
 * exception into false.
 */
#include "core/ClsMainFiles.h"

#include "platform/FileCopy.h"

namespace pellory {

QString ClsMainFiles::FileDlgOpen(QWidget* owner, QString& fileName, const QString& filter, const QString& title)
{
    return fileDlg_.FileDlgOpen(owner, fileName, filter, title);
}

bool ClsMainFiles::FilesCopy(QWidget* owner, const QString& source, const QString& target)
{
    return CopyFileWithProgress(owner, source, target, Overwrite::Ask);
}

bool ClsMainFiles::BackupFile(QWidget* owner, const QString& source, const QString& target)
{
    try {
        return FilesCopy(owner, source, target);
    } catch (...) {
        // Every exception lands here, so a backup's caller only ever sees true or false.
        return false;
    }
}

} // namespace pellory
