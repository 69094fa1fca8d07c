/*
 * Stands in for the program's file-dialog service while an instance lives. The constructor
 * installs it and keeps the service it replaced, and the destructor puts that one back, so nested
 * doubles must end in reverse order. Each of the three dialog calls appends a ShownDialog record
 * to shown, then takes the front of the one answer queue that choose and cancel fill. Answers are
 * used first in, first out, whatever the kind of dialog, and once the queue is empty every dialog
 * returns an empty string.
 */
#pragma once
// The file-dialog double: records every dialog asked for and answers from a
// script (default answer: Cancel, which the service reports as "").
#include "platform/FileDialogService.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace pellory::test {

struct ShownDialog {
    // PickFolder records no initial name, filters or suffix; only SaveFile records a default
    // suffix.
    enum Kind { OpenFile, PickFolder, SaveFile } kind;
    QWidget* owner;
    QString title;
    QString initialName;
    QStringList filters;
    QString defaultSuffix;
};

class ScriptedFileDialogs : public FileDialogService {
public:
    ScriptedFileDialogs() { previous_ = setFileDialogService(this); }
    ~ScriptedFileDialogs() override { setFileDialogService(previous_); }

    // The path the next dialog returns as if chosen and OK pressed.
    void choose(const QString& path) { answers_.push_back(path); }
    // Queues the same empty string that an empty queue gives, so it matters only for keeping
    // order: cancel() then choose("a") makes the first dialog cancel and the second return "a".
    void cancel() { answers_.push_back(QString()); }

    QString openFile(QWidget* owner, const QString& title, const QString& initialName,
                     const QStringList& filters) override
    {
        shown.push_back({ShownDialog::OpenFile, owner, title, initialName, filters, {}});
        return next();
    }
    QString pickFolder(QWidget* owner, const QString& title) override
    {
        shown.push_back({ShownDialog::PickFolder, owner, title, QString(), {}, {}});
        return next();
    }
    QString saveFile(QWidget* owner, const QString& title, const QString& initialName, const QStringList& filters,
                     const QString& defaultSuffix) override
    {
        shown.push_back({ShownDialog::SaveFile, owner, title, initialName, filters, defaultSuffix});
        return next();
    }

    std::vector<ShownDialog> shown;

private:
    QString next()
    {
        if (answers_.empty())
            return QString();
        QString answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    std::deque<QString> answers_;
    FileDialogService* previous_ = nullptr;
};

} // namespace pellory::test
