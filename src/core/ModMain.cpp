#include "core/ModMain.h"

#include "core/Schema.h"
#include "core/frmSplash.h"
#include "platform/DbCause.h"
#include "platform/DbError.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/WindowFinder.h"

#include <cmath>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QVersionNumber>
#include <QWidget>

namespace pellory::ModMain {

namespace {

windows::InstanceLock& instanceLock()
{
    static windows::InstanceLock lock{QLatin1String(kProgramName)};
    return lock;
}

// Passwords shift characters over the Unicode scalar values, which leave out
// the surrogate block, so that every shifted text is valid and decodes back.
constexpr qint64 kSurrogateFirst = 0xD800;
constexpr qint64 kSurrogateCount = 0x800;
constexpr qint64 kScalarCount = 0x110000 - kSurrogateCount;

char32_t shifted(char32_t c, qint64 by)
{
    const qint64 index = c < kSurrogateFirst ? c : c - kSurrogateCount;
    qint64 moved = (index + by) % kScalarCount;
    if (moved < 0)
        moved += kScalarCount;
    return static_cast<char32_t>(moved < kSurrogateFirst ? moved : moved + kSurrogateCount);
}

QString upperAscii(QString s)
{
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return s;
}

QString passwordCase(const QString& s)
{
    QString out;
    for (const char32_t c : s.toUcs4()) {
        const char32_t upper = PasswordCase(c);
        out += QString::fromUcs4(&upper, 1);
    }
    return out;
}

QString shiftEach(const QString& text, int direction)
{
    QString out;
    const QList<uint> chars = text.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = shifted(chars[i], direction * (i + 1));
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

// The program is ending: the splash must not hand over to the main window
// while the error box is up, nor take the box with it when it closes.
void closeSplash(QPointer<frmSplash>& splash)
{
    delete splash.data();
}

} // namespace

bool HandOverToRunningCopy()
{
    if (instanceLock().tryLock())
        return false;
    const QString caption = settings::GetSetting(QLatin1String(kProgramName), QStringLiteral("AppTitle"),
                                                 QStringLiteral("MDIMain"), QString());
    // A first copy that still shows only its splash has no main window yet:
    // nothing comes to the front, and this copy ends all the same.
    windows::BringWindowToFront(QLatin1String(kMainWindowClass), caption);
    return true;
}

void EndInstance()
{
    instanceLock().unlock();
}

QString FileIn(const QString& dir, const QString& name)
{
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

QString DbFilePathFor(const QString& systemPath)
{
    return FileIn(systemPath, QLatin1String(schema::kDbFileName));
}

QString LockFailureText(const QString& lockFile, const QString& reason)
{
    // The lock lies beside the database: when it cannot be made there, the
    // folder is what the user must look at, as for the database itself.
    return dbCauseSentence(DbCause::Folder) + QStringLiteral("\n程序不能启动：无法使用单实例锁文件 ") + lockFile
        + QStringLiteral("\n") + reason;
}

QString StartErrorText(int number, const QString& description)
{
    return dbErrorReport(number, description, QStringLiteral("\r\n"));
}

void CountStart()
{
    Transaction tx(DbConnection);
    if (DbConnection.ExecuteNonQuery(QStringLiteral("Update Para Set UseCount=coalesce(UseCount,0)+1")) == 0)
        DbConnection.ExecuteNonQuery(QStringLiteral("Insert Into Para (UseCount) Values (1)"));
    tx.commit();
}

QString VersionText()
{
    QString text = QCoreApplication::applicationVersion();
    QVersionNumber v = QVersionNumber::fromString(text);
    if (v.isNull())
        v = QVersionNumber::fromString(QLatin1String(kVersion));
    return QStringLiteral("%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

StartResult Main(const StartOptions& options)
{
    QPointer<frmSplash> splash;
    DbFailure failure;
    try {
        // A lock file that cannot be used (a folder standing at its path, no
        // right to write there) is not another copy: say what failed, where.
        if (!instanceLock().tryLock() && !instanceLock().failure().isEmpty()) {
            MsgBox(LockFailureText(instanceLock().fileName(), instanceLock().failure()), mb::Critical);
            return StartResult::StartError;
        }
        if (HandOverToRunningCopy())
            return StartResult::AnotherCopy;

        if (options.showSplash) {
            splash = new frmSplash;
            splash->show();
            QCoreApplication::processEvents();
        }

        const QString systemPath = MainCls().GetSystemPath();
        if (systemPath.isEmpty()) {
            closeSplash(splash);
            MsgBox(QStringLiteral("系统安装错误，请重新安装！"), mb::Critical);
            EndInstance();
            return StartResult::InstallError;
        }

        DbFilePath = DbFilePathFor(systemPath);
        ConnString = schema::connStringFor(DbFilePath);

        // The engine only says it cannot open the file, which reads as the
        // folder's fault: a file the user may not read is named as such.
        if (const QFileInfo file(DbFilePath); file.isFile() && !file.isReadable())
            throw DbError(3 /* SQLITE_PERM */, QString::fromUtf16(kNoPermissionDbFileText) + DbFilePath);
        DbConnection.ConnectionString = ConnString;
        DbConnection.Open();
        // A file made by an older release counts money with the views it was
        // made with; from here on every view counts as the windows do.
        schema::updateViews(DbConnection);

        WebSite = MainCls().GetFieldValue(QStringLiteral("Select pname from pinfo where pcode='WEB'")).toString();

        CountStart();
        return StartResult::Running;
    } catch (const std::exception&) {
        failure = CaughtDbFailure();
    }
    DbConnection.Close();
    closeSplash(splash);
    MsgBox(StartErrorText(failure.number, failure.description), mb::Exclamation);
    EndInstance();
    return StartResult::StartError;
}

char32_t PasswordCase(char32_t c)
{
    return QChar::toUpper(c);
}

QString EncodePassword(const QString& password)
{
    // Letters of every script take their upper case before the shift, as the
    // sign-in box types them: a password stored with "é" or "п" could
    // otherwise never be matched. After the shift only a to z are
    // upper-cased, as they always were, so every stored password that signs
    // in keeps its stored form.
    return upperAscii(Trim(shiftEach(passwordCase(Trim(password)), +1)));
}

QString DecodePassword(const QString& encoded)
{
    return upperAscii(Trim(shiftEach(Trim(encoded), -1)));
}

void EnterToTab(int& KeyCode)
{
    if (KeyCode != 13)
        return;
    KeyCode = 0;
    QWidget* target = QApplication::focusWidget();
    if (!target && QApplication::activeWindow())
        target = QApplication::activeWindow()->focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(target, &press);
}

QString FixSqlQuote(const QString& s)
{
    return ClsMainBase::SingleStrConv(s);
}

QString NulltoTrimStr(const Value& v)
{
    return ClsMainBase::NulltoStr(v);
}

void ShowForgetPassInfo()
{
    MsgBox(MainCls().TxtFile_Read(FileIn(paths::appDir(), QStringLiteral("GetPass.dat"))), mb::OKOnly);
}

} // namespace pellory::ModMain
