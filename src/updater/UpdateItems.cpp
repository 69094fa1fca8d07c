#include "updater/UpdateItems.h"

#include "core/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QRegularExpression>

#include <map>

namespace pellory {

namespace {

// The path with its existing part resolved through links, so that two paths
// to one file compare equal.
QString resolved(const QString& path)
{
    // An existing file is resolved whole: writing through a link writes the
    // file it points to.
    const QFileInfo whole(path);
    if (whole.exists() && !whole.canonicalFilePath().isEmpty())
        return whole.canonicalFilePath();
    QFileInfo info(QDir::cleanPath(path));
    QString tail = info.fileName();
    QString dir = info.absolutePath();
    while (!QFileInfo::exists(dir) && dir != QDir::rootPath() && !dir.isEmpty()) {
        tail = QFileInfo(dir).fileName() + u'/' + tail;
        dir = QFileInfo(dir).absolutePath();
    }
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? dir : canonical) + u'/' + tail);
}

} // namespace

bool IsPlainFileName(const QString& name)
{
    return !name.trimmed().isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

QStringList ProtectedFiles(const QString& sysDir)
{
    const QString db = QDir(sysDir).filePath(QLatin1String(schema::kDbFileName));
    return {db, db + QStringLiteral("-journal"), db + QStringLiteral("-wal"), db + QStringLiteral("-shm"),
            QDir(sysDir).filePath(QStringLiteral("uplist.ini"))};
}

QString ResolveDestination(const QString& destType, const QString& destPath, bool cut, const UpdateFolders& folders,
                           QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return QString();
    };
    const QString base = destType == QLatin1String("APP_PATH")   ? folders.app
                         : destType == QLatin1String("WIN_PATH") ? folders.win
                                                                 : folders.sys;
    if (cut)
        return refuse(QStringLiteral("目标路径过长"));
    QString rel = destPath.trimmed();
    rel.replace(u'\\', u'/');
    if (rel.isEmpty())
        return refuse(QStringLiteral("没有目标路径"));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (rel.startsWith(u'/') || drive.match(rel).hasMatch())
        return refuse(QStringLiteral("目标路径不能是绝对路径：") + destPath);
    const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
    if (parts.contains(QStringLiteral("..")) || rel.contains(QChar(0)))
        return refuse(QStringLiteral("目标路径不能含有“..”：") + destPath);
    if (rel.endsWith(u'/') || parts.isEmpty() || parts.last() == QLatin1String("."))
        return refuse(QStringLiteral("目标路径没有文件名：") + destPath);
    if (base.isEmpty())
        return refuse(QStringLiteral("找不到目标文件夹"));
    const QString full = QDir::cleanPath(base + u'/' + rel);
    const QString target = resolved(full);
    for (const QString& guarded : ProtectedFiles(folders.sys)) {
        if (target.compare(resolved(guarded), Qt::CaseInsensitive) == 0)
            return refuse(QStringLiteral("不能替换数据库或更新列表：") + destPath);
    }
    if (why)
        why->clear();
    return full;
}

UpdateItems ReadUpdateItems(const UpList& list, const UpdateFolders& folders)
{
    UpdateItems items;
    // A second item that saves a different file under the same name in the
    // download folder would install that file in the first one's place.
    std::map<QString, QString> sourceOfName;
    const int n = list.ItemCount();
    for (int i = 1; i <= n; ++i) {
        const QString section = UpList::ItemSection(i);
        if (list.Value(section, QStringLiteral("IsSQLScript")) == QLatin1String("Y")) {
            StatementItem s;
            s.number = i;
            s.sql = list.Value(section, QStringLiteral("SQL"), QString(), &s.cut);
            items.statements.push_back(s);
            continue;
        }
        FileItem f;
        f.number = i;
        bool sourceCut = false;
        bool destCut = false;
        bool nameCut = false;
        f.sourcePath = list.Value(section, QStringLiteral("SourcePath"), QString(), &sourceCut);
        f.destPath = list.Value(section, QStringLiteral("DestPath"), QString(), &destCut);
        f.fileName = list.Value(section, QStringLiteral("FileName"), QString(), &nameCut);
        f.destType = list.Value(section, QStringLiteral("DestType"));
        f.registerFlag = list.Value(section, QStringLiteral("Register"), QStringLiteral("N"));
        f.destination = ResolveDestination(f.destType, f.destPath, destCut, folders, &f.refusal);
        if (f.refusal.isEmpty() && (nameCut || !IsPlainFileName(f.fileName)))
            f.refusal = QStringLiteral("文件名称无效：") + f.fileName;
        if (f.refusal.isEmpty() && sourceCut)
            f.refusal = QStringLiteral("下载地址过长");
        if (f.refusal.isEmpty()) {
            const QString key = f.fileName.toLower();
            const auto [it, added] = sourceOfName.emplace(key, f.sourcePath);
            if (!added && it->second != f.sourcePath)
                f.refusal = QStringLiteral("另一项已用同一文件名称下载别的文件：") + f.fileName;
        }
        items.files.push_back(f);
    }
    return items;
}

} // namespace pellory

namespace pellory {

bool InstallFile(const QString& source, const QString& target, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("找不到下载的文件：") + QDir::toNativeSeparators(source));
    const QFileInfo to(target);
    if (!to.absoluteDir().exists())
        return fail(QStringLiteral("找不到目标文件夹：") + QDir::toNativeSeparators(to.absolutePath()));
    if (to.isDir())
        return fail(QStringLiteral("目标是一个文件夹：") + QDir::toNativeSeparators(target));
    const bool existed = to.exists();
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString() + QStringLiteral("：") + QDir::toNativeSeparators(target));
    while (!in.atEnd()) {
        const QByteArray block = in.read(256 * 1024);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(block) != block.size()) {
            out.cancelWriting();
            return fail(out.errorString() + QStringLiteral("：") + QDir::toNativeSeparators(target));
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return fail(in.errorString());
    }
    if (!out.commit())
        return fail(out.errorString() + QStringLiteral("：") + QDir::toNativeSeparators(target));
    // A new file takes the downloaded file's permissions; a replaced one
    // keeps its own (a program stays executable).
    if (!existed)
        QFile::setPermissions(target, in.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace pellory
