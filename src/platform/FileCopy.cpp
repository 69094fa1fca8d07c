#include "platform/FileCopy.h"

#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>

namespace pellory {

namespace {

constexpr qint64 kBlock = 256 * 1024;

CopyProgressService* g_progress = nullptr;

// The modal progress window: it appears only when a copy takes a while, and
// while it is up it keeps the other windows from taking clicks.
class QtCopyProgress : public CopyProgress {
public:
    explicit QtCopyProgress(QWidget* owner)
        : dialog_(QStringLiteral("正在复制..."), QStringLiteral("取消"), 0, 1000, owner)
    {
        dialog_.setWindowTitle(QStringLiteral("正在复制..."));
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(500);
        dialog_.setAutoReset(false);
        dialog_.setAutoClose(false);
    }
    bool step(qint64 done, qint64 total) override
    {
        const int value = total > 0 ? static_cast<int>(done * 1000 / total) : 1000;
        dialog_.setValue(value);   // runs pending messages once the window is up
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
};

class QtCopyProgressService : public CopyProgressService {
public:
    std::unique_ptr<CopyProgress> open(QWidget* owner) override { return std::make_unique<QtCopyProgress>(owner); }
};

bool fail(const QString& what, const QString& path)
{
    MsgBox(QStringLiteral("无法复制文件：%1\n%2").arg(what, QDir::toNativeSeparators(path)), mb::Critical);
    return false;
}

// A write that failed: the save file's words are taken before the cancel
// replaces them, a full disk is said as such, and only the folder is named
// (the file being written may be a work file the user never chose).
bool failWrite(QSaveFile& out, const QString& targetPath, qint64 stillToWrite)
{
    const QString why = out.errorString();
    const int number = errno;
    out.cancelWriting();
    const QString folder = QFileInfo(targetPath).absolutePath();
    const QStorageInfo disk(folder);
    const bool full = number == ENOSPC || number == EDQUOT
        || (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < qMax<qint64>(stillToWrite, 1));
    if (full) {
        MsgBox(QStringLiteral("目标磁盘空间已满，无法复制文件，请腾出空间或换一个位置。\n%1").arg(QDir::toNativeSeparators(folder)),
               mb::Critical);
        return false;
    }
    return fail(why, folder);
}

} // namespace

CopyProgressService& copyProgressService()
{
    static QtCopyProgressService qtService;
    return g_progress ? *g_progress : qtService;
}

CopyProgressService* setCopyProgressService(CopyProgressService* service)
{
    CopyProgressService* previous = g_progress;
    g_progress = service;
    return previous;
}

bool CopyFileWithProgress(QWidget* owner, const QString& source, const QString& target, Overwrite overwrite)
{
    const QFileInfo from(source);
    if (!from.exists() || !from.isFile())
        return fail(QStringLiteral("找不到源文件。"), source);
    QFileInfo to(target);
    if (to.isDir())
        to.setFile(QDir(target).filePath(from.fileName()));
    const QString targetPath = to.absoluteFilePath();
    if (!to.absoluteDir().exists())
        return fail(QStringLiteral("找不到目标文件夹。"), targetPath);
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return fail(QStringLiteral("源文件和目标文件相同。"), targetPath);
    if (to.exists() && overwrite == Overwrite::Ask) {
        const int answer = MsgBox(QStringLiteral("此位置已经包含同名文件：\n%1\n\n是否用复制的文件替换它？")
                                      .arg(QDir::toNativeSeparators(targetPath)),
                                  mb::YesNo | mb::Question, QStringLiteral("确认文件替换"));
        if (answer != mb::Yes)
            return false;
    }

    const bool existed = to.exists();
    QFile in(from.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString(), source);
    // QSaveFile writes beside the target and renames over it on commit; a
    // save file dropped without commit removes its temporary file.
    QSaveFile out(targetPath);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString(), targetPath);

    // Closed before any box that says why the copy failed: left up, the
    // modal progress window would take the clicks meant for the box.
    std::unique_ptr<CopyProgress> progress = copyProgressService().open(owner);
    const qint64 total = in.size();
    qint64 done = 0;
    if (!progress->step(0, total)) {
        out.cancelWriting();
        return false;
    }
    QByteArray block;
    while (!in.atEnd()) {
        block = in.read(kBlock);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(block) != block.size()) {
            progress.reset();
            return failWrite(out, targetPath, total - done);
        }
        done += block.size();
        if (!progress->step(done, total)) {
            out.cancelWriting();
            return false;
        }
    }
    progress.reset();
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return fail(in.errorString(), source);
    }
    if (!out.flush())
        return failWrite(out, targetPath, 1);
    if (!out.commit())
        return fail(out.errorString(), QFileInfo(targetPath).absolutePath());
    // A replaced file keeps its own permissions (the save file carries them
    // over); a new one gets the source's, as a plain copy would.
    if (!existed)
        QFile::setPermissions(targetPath, from.permissions());
    return true;
}

} // namespace pellory
