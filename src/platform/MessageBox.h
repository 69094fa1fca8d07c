#pragma once
// Message boxes with the classic arguments: text, a style made of button,
// icon and modality bits, and a title. Every box of the programs goes through
// the current service, so tests can record boxes and answer them from a script.
#include <QString>

class QMessageBox;

class QWidget;

namespace pellory {

namespace mb {
// Buttons
inline constexpr int OKOnly = 0;
inline constexpr int OKCancel = 1;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
// Icons
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
// Default button and modality
inline constexpr int DefaultButton2 = 256;
inline constexpr int SystemModal = 4096;
// Results
inline constexpr int OK = 1;
inline constexpr int Cancel = 2;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace mb

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual int show(const QString& text, int style, const QString& title) = 0;
};

// The Qt implementation: a modal QMessageBox over the active window.
class QtMessageService : public MessageService {
public:
    int show(const QString& text, int style, const QString& title) override;
    // Sets a box's text so that it wraps inside the box: a long name without
    // blanks (a delete question names the record) breaks anywhere instead of
    // running past the right edge.
    static void SetWrappingText(QMessageBox& box, const QString& text);
};

// The service in use (the Qt one unless a test installs another).
MessageService& messageService();
// Installs a service; nullptr restores the Qt one. Returns the previous one.
MessageService* setMessageService(MessageService* service);

// The title a box gets when its caller gives none: the running program's title.
void setAppTitle(const QString& title);
QString appTitle();

// MsgBox(text, style, title): shows one box and returns the button pressed.
int MsgBox(const QString& text, int style = mb::OKOnly, const QString& title = QString());

} // namespace pellory
