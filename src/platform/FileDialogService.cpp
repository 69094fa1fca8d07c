/*
 * Shows modal Qt file dialogs for opening a file, picking a folder and naming a file to save. Each
 * one is built on the stack, set up, run and read back through chosenPath. A process-wide pointer
 * lets another FileDialogService stand in for the Qt one, and fileDialogService falls back to a
 * static Qt service whenever none is installed.
 */
#include "platform/FileDialogService.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace pellory {

namespace {

FileDialogService* g_service = nullptr;

// Runs the dialog modally. Cancel, a closed window or an accepted dialog with no selection all
// give an empty string. A chosen path comes back cleaned, so "/a/b/../c/" reads "/a/c".
QString chosenPath(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : QDir::cleanPath(files.first());
}

// The filters, and the file the dialog starts on: in its own folder when the
// name carries one.
void prepare(QFileDialog& dialog, const QString& initialName, const QStringList& filters)
{
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (initialName.isEmpty())
        return;
    const QFileInfo info(initialName);
    // A bare name such as "report.txt" leaves the dialog in its own starting folder; only a name
    // with a "/" moves it to that name's folder first.
    if (initialName.contains(u'/'))
        dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
}

} // namespace

QString QtFileDialogService::openFile(QWidget* owner, const QString& title, const QString& initialName,
                                      const QStringList& filters)
{
    QFileDialog dialog(owner, title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    prepare(dialog, initialName, filters);
    return chosenPath(dialog);
}

QString QtFileDialogService::pickFolder(QWidget* owner, const QString& title)
{
    QFileDialog dialog(owner, title, QDir::homePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return chosenPath(dialog);
}

QString QtFileDialogService::saveFile(QWidget* owner, const QString& title, const QString& initialName,
                                      const QStringList& filters, const QString& defaultSuffix)
{
    QFileDialog dialog(owner, title);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    prepare(dialog, initialName, filters);
    return chosenPath(dialog);
}

FileDialogService& fileDialogService()
{
    static QtFileDialogService qtService;
    return g_service ? *g_service : qtService;
}

FileDialogService* setFileDialogService(FileDialogService* service)
{
    FileDialogService* previous = g_service;
    g_service = service;
    return previous;
}

} // namespace pellory
