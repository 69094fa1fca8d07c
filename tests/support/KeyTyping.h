#pragma once
// Typing into widgets without a window system: key presses and input-method
// commits sent the way the application delivers them.
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace pellory::test {

// One key press and its release; text is what the key types ("" for none).
inline bool pressKey(QWidget* w, int key, const QString& text = QString(),
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(w, &release);
    return press.isAccepted();
}

// Types each character of text as its own key press.
inline void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text)
        pressKey(w, c.toUpper().unicode() < 0x100 ? c.toUpper().unicode() : int(Qt::Key_unknown), QString(c));
}

// What a Chinese input method sends when the user picks a candidate.
inline void commitText(QWidget* w, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(w, &commit);
}

} // namespace pellory::test
