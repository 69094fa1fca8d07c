#pragma once
// The message-box double: records every box and answers from a script
// (default answer: OK, or Yes for a question with Yes and No).
#include "platform/MessageBox.h"

#include <QString>
#include <deque>
#include <vector>

namespace pellory::test {

struct ShownBox {
    QString text;
    int style;
    QString title;
};

class ScriptedMessages : public MessageService {
public:
    ScriptedMessages() { previous_ = setMessageService(this); }
    ~ScriptedMessages() override { setMessageService(previous_); }

    void answer(int result) { answers_.push_back(result); }
    int show(const QString& text, int style, const QString& title) override
    {
        boxes.push_back({text, style, title});
        if (!answers_.empty()) {
            const int r = answers_.front();
            answers_.pop_front();
            return r;
        }
        const int buttons = style & 0x7;
        return (buttons == mb::YesNo || buttons == mb::YesNoCancel) ? mb::Yes : mb::OK;
    }
    QString lastText() const { return boxes.empty() ? QString() : boxes.back().text; }

    std::vector<ShownBox> boxes;

private:
    std::deque<int> answers_;
    MessageService* previous_ = nullptr;
};

} // namespace pellory::test
