#include "platform/MessageBox.h"

#include "platform/Accessible.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace pellory {

namespace {

MessageService* g_service = nullptr;
QString g_title = QStringLiteral("Pellory");

} // namespace

void QtMessageService::SetWrappingText(QMessageBox& box, const QString& text)
{
    // The label wraps only where a line may break; a long run without one
    // gets an invisible break opportunity (zero-width space) every few
    // characters, so it wraps inside the box.
    constexpr int kRun = 16;
    QString shown;
    shown.reserve(text.size() + text.size() / kRun);
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool breaks = c.isSpace() || c.unicode() == 0x200B;
        if (!breaks && run >= kRun && !c.isLowSurrogate() && !c.isMark()) {
            shown += QChar(0x200B);
            run = 0;
        }
        shown += c;
        run = breaks ? 0 : run + 1;
    }
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
}

int QtMessageService::show(const QString& text, int style, const QString& title)
{
    // The box belongs to the active window so that it sits over it; that
    // window may close while the box is up (a timer), which then takes the box
    // with it: hold it through a guard, never on the stack.
    QPointer<QMessageBox> guard = new QMessageBox(QApplication::activeWindow());
    QMessageBox& box = *guard;
    box.setWindowTitle(title);
    SetWrappingText(box, text);
    switch (style & 0x70) {
    case mb::Critical: box.setIcon(QMessageBox::Critical); break;
    case mb::Question: box.setIcon(QMessageBox::Question); break;
    case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const bool second = (style & 0x300) == mb::DefaultButton2;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton first = QMessageBox::Ok;
    QMessageBox::StandardButton other = QMessageBox::NoButton;
    switch (style & 0x7) {
    case mb::OKCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; first = QMessageBox::Ok; other = QMessageBox::Cancel; break;
    case mb::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; first = QMessageBox::Yes; other = QMessageBox::No; break;
    case mb::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; first = QMessageBox::Yes; other = QMessageBox::No; break;
    default: buttons = QMessageBox::Ok; break;
    }
    box.setStandardButtons(buttons);
    box.setDefaultButton(second && other != QMessageBox::NoButton ? other : first);
    for (QAbstractButton* button : box.buttons())
        button->setAccessibleName(SpokenCaption(button->text()));
    if (style & mb::SystemModal)
        box.setWindowModality(Qt::ApplicationModal);
    const int pressed = box.exec();
    if (guard)
        delete guard.data();
    switch (pressed) {
    case QMessageBox::Yes: return mb::Yes;
    case QMessageBox::No: return mb::No;
    case QMessageBox::Cancel: return mb::Cancel;
    default:
        if ((style & 0x7) == mb::YesNo)
            return mb::No;
        return (style & 0x7) == mb::OKOnly ? mb::OK : mb::Cancel;
    }
}

MessageService& messageService()
{
    static QtMessageService qtService;
    return g_service ? *g_service : qtService;
}

MessageService* setMessageService(MessageService* service)
{
    MessageService* previous = g_service;
    g_service = service;
    return previous;
}

void setAppTitle(const QString& title)
{
    g_title = title;
}

QString appTitle()
{
    return g_title;
}

int MsgBox(const QString& text, int style, const QString& title)
{
    return messageService().show(text, style, title.isEmpty() ? g_title : title);
}

} // namespace pellory
