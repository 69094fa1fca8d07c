#pragma once
// For tests of what happens while a box is up: the program's own boxes, each
// running its own event loop, and a screen reader's press of a button, which
// modality does not hold back.
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

namespace pellory::test {

// Shows the program's real boxes while it lives, noting their texts.
class RealBoxes : public MessageService {
public:
    RealBoxes() { previous_ = setMessageService(this); }
    ~RealBoxes() override { setMessageService(previous_); }
    int show(const QString& text, int style, const QString& title) override
    {
        texts.append(text);
        return QtMessageService().show(text, style, title);
    }
    QStringList texts;

private:
    MessageService* previous_ = nullptr;
};

// The button's press action, as a screen reader runs it: the button is
// clicked a moment later, from whatever loop runs then.
inline void pressThroughAccessibility(QAbstractButton* button)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(face && face->actionInterface());
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Runs the current loop's events for ms (the clicks a press action starts).
inline void waitInThisLoop(int ms)
{
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
}

} // namespace pellory::test
