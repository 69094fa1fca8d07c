/*
 * Turns an engine failure (number and text) into a cause, then into the Chinese sentence, box text
 * or three-line report the user sees, and checks typed text for characters that cannot be stored.
 * dbCauseOf is the shared first step of dbFailureText and dbErrorReport; dbCauseSentence maps each
 * cause to its sentence and gives an empty string for Other, which both callers treat as "no cause
 * of its own".
 */
#include "platform/DbCause.h"

namespace pellory {

namespace {

bool mentions(const QString& text, const char* words)
{
    return text.contains(QLatin1String(words), Qt::CaseInsensitive);
}

} // namespace

DbCause dbCauseOf(int number, const QString& text)
{
    // Connection's own open refusals carry no engine number that tells them apart, so their fixed
    // lead-ins are matched before the number.
    if (text.startsWith(QString::fromUtf16(kMissingDbFileText)))
        return DbCause::MissingFile;
    if (text.startsWith(QString::fromUtf16(kNoPermissionDbFileText)))
        return DbCause::NoPermission;
    // Extended numbers carry the primary one in their low byte.
    switch (number > 0 ? number & 0xff : number) {
    // The switch masks only positive numbers, so an extended number such as 261 (0x105) gives 5
    // and Busy, while -1 from CaughtDbFailure is left as it is and falls to default.
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        return DbCause::Busy;
    case 3:  // SQLITE_PERM
    case 8:  // SQLITE_READONLY
        return DbCause::ReadOnlyFile;
    case 10: // SQLITE_IOERR
        return DbCause::IoError;
    case 11: // SQLITE_CORRUPT
        return DbCause::Damaged;
    case 13: // SQLITE_FULL
        return DbCause::DiskFull;
    case 14: // SQLITE_CANTOPEN
        return DbCause::Folder;
    case 26: // SQLITE_NOTADB
        return DbCause::NotADatabase;
    default:
        break;
    }
    // Reached when the number is unknown, lost or too general; the first phrase that matches wins,
    // case-insensitively.
    if (mentions(text, "database is locked") || mentions(text, "table is locked"))
        return DbCause::Busy;
    if (mentions(text, "readonly database"))
        return DbCause::ReadOnlyFile;
    if (mentions(text, "unable to open database file"))
        return DbCause::Folder;
    if (mentions(text, "database or disk is full"))
        return DbCause::DiskFull;
    if (mentions(text, "not a database"))
        return DbCause::NotADatabase;
    if (mentions(text, "malformed") || mentions(text, "btreeInitPage") || mentions(text, "error code 11")
        || mentions(text, "corrupt"))
        return DbCause::Damaged;
    if (mentions(text, "disk I/O error"))
        return DbCause::IoError;
    return DbCause::Other;
}

QString dbCauseSentence(DbCause cause)
{
    switch (cause) {
    case DbCause::Busy:
        return QStringLiteral("数据文件正被另一个程序写入，等了一会儿仍未结束，这次操作没有完成。请稍候再试，或先关闭正在使用数据文件的其他程序。");
    case DbCause::ReadOnlyFile:
        return QStringLiteral("数据文件是只读的，不能写入。请取消该文件的只读属性（或取得写入权限）后再试。");
    case DbCause::Folder:
        return QStringLiteral("无法打开数据文件：它所在的文件夹不能写入或不能访问。请检查该文件夹的权限后再试。");
    case DbCause::DiskFull:
        return QStringLiteral("磁盘已满，数据文件不能再写入。请腾出磁盘空间后再试。");
    case DbCause::NotADatabase:
        return QStringLiteral("该文件不是本系统的数据文件，或数据库密码不对，无法打开。请确认使用的是本系统的数据文件或它的备份。");
    case DbCause::Damaged:
        return QStringLiteral("数据文件已损坏。请用备份工具检查修复，或从备份恢复。");
    case DbCause::IoError:
        return QStringLiteral("读写数据文件时磁盘出错。请检查磁盘后再试。");
    case DbCause::MissingFile:
        return QStringLiteral("找不到数据文件。请重新安装，或从备份恢复。");
    case DbCause::NoPermission:
        return QStringLiteral("没有读取数据文件的权限，无法打开。请让管理员给您该文件的读写权限后再试。");
    case DbCause::Other:
        break;
    }
    return QString();
}

bool hasChinese(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The CJK ideograph, extension A, CJK punctuation and fullwidth blocks; only single UTF-16
        // units are tested, so a character outside the BMP does not count.
        if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x3000 && u <= 0x303F)
            || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

QString dbFailureText(int number, const QString& text)
{
    const DbCause cause = dbCauseOf(number, text);
    QString sentence = dbCauseSentence(cause);
    if (sentence.isEmpty()) {
        // A refusal already worded in Chinese is returned alone, with no detail line.
        if (hasChinese(text))
            return text;
        sentence = QStringLiteral("数据库操作出错，这次操作没有完成。");
    }
    if (text.isEmpty())
        return sentence;
    // For example, Busy with "database is locked" gives the sentence, a newline, the lead-in, then
    // the engine text.
    return sentence + u'\n' + QString::fromUtf16(kDbDetailLead) + text;
}

QString dbErrorReport(int number, const QString& text, const QString& eol)
{
    QString first = dbCauseSentence(dbCauseOf(number, text));
    if (first.isEmpty())
        first = QStringLiteral("请联系程序开发员，错误信息:");
    return first + eol + QStringLiteral("ErrNumber: ") + QString::number(number) + eol + QStringLiteral("ErrDescription:")
        + text;
}

QString unstorableTextReason(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == 0)
            return QStringLiteral("输入的文字中含有空字符（NUL），请删除后再试。");
        // A high surrogate followed by a low one is a whole character and both are skipped; a high
        // at the end or a lone low falls through to the next check.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return QStringLiteral("输入的文字中含有不完整的字符（单独的 UTF-16 代理项，常见于粘贴的文字），请删除后再试。");
    }
    return QString();
}

} // namespace pellory
