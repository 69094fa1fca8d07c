#pragma once
// The open-file dialog and the folder picker. Every dialog of the programs
// goes through the current service, so tests answer OK and Cancel from a
// script instead of a person.
#include <QString>
#include <QStringList>

class QWidget;

namespace pellory {

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // Lets the user choose one existing file. initialName is shown in the
    // name field; filters are Qt name filters ("Pictures (*.jpg *.png)"), the
    // first one selected. Returns the chosen file's full path, or "" on Cancel.
    virtual QString openFile(QWidget* owner, const QString& title, const QString& initialName,
                             const QStringList& filters) = 0;
    // Lets the user choose a folder. Returns its full path without a
    // trailing "/" (except for the root itself), or "" on Cancel.
    virtual QString pickFolder(QWidget* owner, const QString& title) = 0;
    // Lets the user name a file to write (an existing one after a question
    // whether to replace it). A typed name without a suffix gets
    // defaultSuffix ("bmp", no dot). Returns the full path, or "" on Cancel.
    virtual QString saveFile(QWidget* owner, const QString& title, const QString& initialName,
                             const QStringList& filters, const QString& defaultSuffix) = 0;
};

// The Qt implementation: modal QFileDialogs over the owner window.
class QtFileDialogService : public FileDialogService {
public:
    QString openFile(QWidget* owner, const QString& title, const QString& initialName,
                     const QStringList& filters) override;
    QString pickFolder(QWidget* owner, const QString& title) override;
    QString saveFile(QWidget* owner, const QString& title, const QString& initialName, const QStringList& filters,
                     const QString& defaultSuffix) override;
};

// The service in use (the Qt one unless a test installs another).
FileDialogService& fileDialogService();
// Installs a service; nullptr restores the Qt one. Returns the previous one.
FileDialogService* setFileDialogService(FileDialogService* service);

} // namespace pellory
