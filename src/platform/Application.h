#pragma once
// The programs' application object. An error that escapes an event handler
// (a failing statement in a button's handler that has no handling of its own)
// ends that handler with a message box showing the error text; the program
// goes on with the next event.
#include <QApplication>

class QTranslator;
#include <exception>
#include <utility>

namespace pellory {

// The text shown for an error that escaped a handler.
QString handlerErrorText(std::exception_ptr error);
// Shows the box for an error that escaped a handler.
void reportHandlerError(std::exception_ptr error);

// Runs one handler; an error it raises is reported instead of passed on.
// Returns false when the handler failed.
template <class Handler>
bool guarded(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        reportHandlerError(std::current_exception());
        return false;
    }
}

// Loads Qt's own Simplified Chinese texts (standard buttons read 是(&Y) and
// 否(&N)). Returns the installed translator, or nullptr when Qt ships none.
QTranslator* installQtChineseTranslation(QObject* owner);

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace pellory
