#pragma once
// Acts on modal windows one after the other while the code under test waits
// in them.
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

namespace pellory::test {

// Each step waits until the active modal window has the step's object name
// (and, when the step says so, until that window is ready: a window that
// comes back from a child window may still be reloading), then acts on it
// (queued, so an act that opens the next modal window does not hold up the
// polling). Steps still waiting at the deadline fail the test, and every
// modal window is closed so nothing hangs.
class ModalSteps {
public:
    using Act = std::function<void(QWidget*)>;
    using Ready = std::function<bool(QWidget*)>;

    explicit ModalSteps(int deadlineMs = 10000) : deadlineMs_(deadlineMs)
    {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    ~ModalSteps() { EXPECT_TRUE(steps_.empty()) << steps_.size() << " modal step(s) never ran"; }

    ModalSteps& then(const char* objectName, Act act, Ready ready = nullptr)
    {
        steps_.push_back({QLatin1String(objectName), std::move(act), std::move(ready)});
        return *this;
    }
    bool done() const { return steps_.empty(); }

private:
    struct Step {
        QString name;
        Act act;
        Ready ready;
    };

    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (clock_.elapsed() > deadlineMs_) {
            if (!steps_.empty() || modal) {
                ADD_FAILURE() << "modal steps timed out waiting for "
                              << (steps_.empty() ? std::string("nothing") : steps_.front().name.toStdString());
                steps_.clear();
            }
            for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i)
                QApplication::activeModalWidget()->close();
            return;
        }
        if (steps_.empty() || !modal || !modal->isVisible() || modal->objectName() != steps_.front().name)
            return;
        if (steps_.front().ready && !steps_.front().ready(modal))
            return;
        Act act = std::move(steps_.front().act);
        steps_.pop_front();
        QPointer<QWidget> target = modal;
        QTimer::singleShot(0, modal, [target, act] {
            if (target)
                act(target);
        });
    }

    int deadlineMs_;
    QElapsedTimer clock_;
    QTimer timer_;
    std::deque<Step> steps_;
};

} // namespace pellory::test
