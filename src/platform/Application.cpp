/*
 * Turns an exception escaping any event handler into a message box: notify wraps Qt's dispatch in
 * guarded, which passes the caught error to reportHandlerError, where handlerErrorText chooses the
 * text by error type. The constructor also installs the text-box guards and the window lifetime
 * gate on the application.
 */
#include "platform/Application.h"

#include "platform/DbCause.h"
#include "platform/DbError.h"
#include "platform/MessageBox.h"
#include "platform/TextBoxGuard.h"
#include "platform/WindowLifetime.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pellory {

QString handlerErrorText(std::exception_ptr error)
{
    try {
        // Rethrowing lets the catch clauses sort the error by type; DbError is tried first so it
        // gets its database text.
        std::rethrow_exception(error);
    } catch (const DbError& e) {
        return dbFailureText(e);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

void reportHandlerError(std::exception_ptr error)
{
    // A second error raised while the box is up (a failing repaint behind it)
    // must not stack boxes without end.
    static bool reporting = false;
    // A nested call while the box is showing returns without a box.
    if (reporting)
        return;
    reporting = true;
    try {
        // A failure inside MsgBox is swallowed so the flag is always reset below.
        MsgBox(handlerErrorText(error), mb::Exclamation);
    } catch (...) {
    }
    reporting = false;
}

QTranslator* installQtChineseTranslation(QObject* owner)
{
    auto* translator = new QTranslator(owner);
    // Nothing is installed when no translation file loads; the caller gets nullptr.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    InstallTextBoxGuards(this);
    // The programs' windows live in the loop that exec() runs.
    InstallWindowLifetimeGate(this, 1);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    // A handler that failed has already been reported, and the event counts as handled.
    if (!guarded([&] { result = QApplication::notify(receiver, event); }))
        return true;
    return result;
}

} // namespace pellory
