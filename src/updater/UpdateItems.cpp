/*
 * Turns the list's item sections into statement and file items, decides where each file may be
 * written, and copies a downloaded file into place. ReadUpdateItems walks No1 to NoN. Each file
 * item gets a destination from ResolveDestination and a refusal text when its destination, name or
 * source fails a check, and refused items stay in the result. The destination checks resolve links
 * with resolved and ResolvedInside, so a write stays inside its base folder and does not land on
 * the database, its side files or the list. InstallFile writes through QSaveFile so that the
 * target is replaced only after the whole copy has succeeded.
 */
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

// The path with every link on its way resolved, so that two paths to one
// file compare equal and a path can be judged by where a write through it
// lands. A link that points nowhere yet is followed too: writing through it
// would create its target. "" when links go round in circles.
QString resolved(const QString& path, int hops = 0)
{
    // A bound on the links followed in one resolution, so that a cycle of links ends with ""
    // instead of recursing forever.
    constexpr int kMaxHops = 40;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // An existing file is resolved whole: writing through a link writes the
    // file it points to.
    const QFileInfo whole(clean);
    if (whole.exists())
        return whole.canonicalFilePath();
    QString tail;
    QString dir = clean;
    // Walks up from the missing path and gathers the missing names into tail. For example, /a/b/c
    // with only /a present ends with dir "/a" and tail "b/c".
    while (!QFileInfo::exists(dir) && dir != QDir::rootPath() && !dir.isEmpty()) {
        const QFileInfo part(dir);
        // A missing entry that is still a link is a dangling link. Its target is followed with the
        // rest of the path appended.
        if (part.isSymLink()) {
            if (hops >= kMaxHops)
                return QString();
            const QString rest = tail.isEmpty() ? QString() : u'/' + tail;
            return resolved(part.symLinkTarget() + rest, hops + 1);
        }
        tail = tail.isEmpty() ? part.fileName() : part.fileName() + u'/' + tail;
        dir = part.absolutePath();
    }
    // canonicalFilePath is empty for a path that does not exist, and the plain dir is used then.
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? dir : canonical) + u'/' + tail);
}

// The longest name one folder entry may have, in bytes of the file system's
// encoding.
constexpr int kMaxNameBytes = 255;

bool hasLongName(const QString& path)
{
    // Each path part is measured in encoded bytes. With a UTF-8 encoding, 100 CJK characters take
    // 300 bytes and exceed the limit.
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts))
        if (QFile::encodeName(part).size() > kMaxNameBytes)
            return true;
    return false;
}

QString withDetail(const QString& sentence, const QString& systemWords)
{
    return systemWords.isEmpty() ? sentence : sentence + QStringLiteral("（详细信息：") + systemWords + u'）';
}

} // namespace

QString ResolvedInside(const QString& folder, const QString& path)
{
    if (folder.isEmpty())
        return QString();
    const QString root = resolved(folder);
    const QString target = resolved(path);
    // The folder itself is refused as a target. Adding '/' keeps "/sys2/x" from passing as inside
    // "/sys".
    if (root.isEmpty() || target.isEmpty() || target == root || !target.startsWith(root.endsWith(u'/') ? root : root + u'/'))
        return QString();
    return target;
}

bool IsPlainFileName(const QString& name)
{
    return !name.trimmed().isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

QStringList ProtectedFiles(const QString& sysDir)
{
    // The database file together with its -journal, -wal and -shm companions and the update list,
    // all in the system folder.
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
    // Any destType other than APP_PATH and WIN_PATH, including an empty one, means the system
    // folder.
    const QString base = destType == QLatin1String("APP_PATH")   ? folders.app
                         : destType == QLatin1String("WIN_PATH") ? folders.win
                                                                 : folders.sys;
    if (cut)
        return refuse(QStringLiteral("目标路径过长"));
    QString rel = destPath.trimmed();
    // Backslashes count as separators, so "bin\\x.dll" becomes "bin/x.dll" before the checks.
    rel.replace(u'\\', u'/');
    if (rel.isEmpty())
        return refuse(QStringLiteral("没有目标路径"));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // "C:foo" is refused as well as "C:/foo", since any drive prefix is caught.
    if (rel.startsWith(u'/') || drive.match(rel).hasMatch())
        return refuse(QStringLiteral("目标路径不能是绝对路径：") + destPath);
    const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
    // A ".." part is refused anywhere in the path. Inner "." parts are allowed, and cleanPath
    // removes them later.
    if (parts.contains(QStringLiteral("..")) || rel.contains(QChar(0)))
        return refuse(QStringLiteral("目标路径不能含有“..”：") + destPath);
    // "bin/" and "bin/." name a folder, not a file.
    if (rel.endsWith(u'/') || parts.isEmpty() || parts.last() == QLatin1String("."))
        return refuse(QStringLiteral("目标路径没有文件名：") + destPath);
    if (base.isEmpty())
        return refuse(QStringLiteral("找不到目标文件夹"));
    if (hasLongName(rel))
        return refuse(QStringLiteral("目标路径中的名称太长（一个名称最多 %1 字节）：").arg(kMaxNameBytes) + destPath);
    // Base "/opt/app" with rel "./bin//x.dll" gives "/opt/app/bin/x.dll".
    const QString full = QDir::cleanPath(base + u'/' + rel);
    // A link already in the folder (a sub-folder or the file itself) would
    // carry the write to wherever it points.
    const QString target = ResolvedInside(base, full);
    if (target.isEmpty())
        return refuse(QStringLiteral("目标路径经由链接指向目标文件夹以外，不能写入：") + destPath);
    for (const QString& guarded : ProtectedFiles(folders.sys)) {
        // The comparison runs after both sides are resolved and ignores case, so a link to the
        // database or another spelling of its name is still caught.
        if (target.compare(resolved(guarded), Qt::CaseInsensitive) == 0)
            return refuse(QStringLiteral("不能替换数据库或更新列表：") + destPath);
    }
    if (why)
        why->clear();
    // The unresolved path is returned, because the containment check already passed on its
    // resolved form.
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
        // Only an exact uppercase "Y" makes a statement item; "y" or "Yes" is read as a file item.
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
        // The same choice of folder as in ResolveDestination, kept with the item.
        f.base = f.destType == QLatin1String("APP_PATH")   ? folders.app
                 : f.destType == QLatin1String("WIN_PATH") ? folders.win
                                                           : folders.sys;
        // Each check runs only while no refusal is set, so the first failure's text is the one
        // kept, and a destination refusal comes before any of these.
        if (f.refusal.isEmpty() && (nameCut || !IsPlainFileName(f.fileName)))
            f.refusal = QStringLiteral("文件名称无效：") + f.fileName;
        if (f.refusal.isEmpty() && QFile::encodeName(f.fileName).size() > kMaxNameBytes)
            f.refusal = QStringLiteral("文件名称太长（最多 %1 字节）：").arg(kMaxNameBytes) + f.fileName;
        if (f.refusal.isEmpty() && sourceCut)
            f.refusal = QStringLiteral("下载地址过长");
        if (f.refusal.isEmpty()) {
            // Names are compared in lower case, and only items without a refusal are recorded. Two
            // "A.dll" items from one address both pass. A later "a.dll" from a different address
            // is refused, and the first one keeps the name.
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
    // With no direct-write fallback, open fails when no temporary file can be made, instead of
    // writing straight into the target.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return fail(withDetail(QStringLiteral("无法建立文件：") + QDir::toNativeSeparators(target), out.errorString()));
    while (!in.atEnd()) {
        const QByteArray block = in.read(256 * 1024);
        // An empty read with an error leaves the loop, and the check after the loop reports it.
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(block) != block.size()) {
            out.cancelWriting();
            return fail(withDetail(QStringLiteral("写入文件失败（磁盘可能已满）：") + QDir::toNativeSeparators(target),
                                   out.errorString()));
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return fail(withDetail(QStringLiteral("读取下载的文件失败：") + QDir::toNativeSeparators(source), in.errorString()));
    }
    // commit moves the finished temporary file over the target; before this point the old file is
    // untouched.
    if (!out.commit())
        return fail(withDetail(QStringLiteral("无法替换文件：") + QDir::toNativeSeparators(target), out.errorString()));
    // A new file takes the downloaded file's permissions; a replaced one
    // keeps its own (a program stays executable).
    if (!existed)
        QFile::setPermissions(target, in.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace pellory
