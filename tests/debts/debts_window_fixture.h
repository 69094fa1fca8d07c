#pragma once
// For the window tests: message boxes answered from a script, no waiting in
// the grow-in animation, and a script that acts on modal windows one after
// the other while the code under test waits in them.
#include "debts_fixture.h"
#include "platform/FlexGrid.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

namespace pellory::test {

// Each step waits until the active modal window has the step's object name
// (and, when the step says so, until that window is ready: a window that
// comes back from a child window may still be reloading), then acts on it
// (queued, so an act that opens the next modal window does not hold up the
// polling). Steps still waiting at the deadline fail the
// test, and every modal window is closed so nothing hangs.
class ModalSteps {
public:
    using Act = std::function<void(QWidget*)>;
    using Ready = std::function<bool(QWidget*)>;

    ModalSteps()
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

private:
    struct Step {
        QString name;
        Act act;
        Ready ready;
    };

    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (clock_.elapsed() > 10000) {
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

    QElapsedTimer clock_;
    QTimer timer_;
    std::deque<Step> steps_;
};

class DebtWindowTest : public DebtTest {
protected:
    void SetUp() override
    {
        DebtTest::SetUp();
        MainCls().AnimationSleep = [](int) {};
    }
    void TearDown() override
    {
        MainCls().AnimationSleep = nullptr;
        DebtTest::TearDown();
    }

    // The texts of one column of a grid, below its head row.
    static QStringList column(const FlexGrid* grid, int col)
    {
        QStringList out;
        for (int r = 1; r < grid->Rows(); ++r)
            out << grid->TextMatrix(r, col);
        return out;
    }

    QStringList texts() const
    {
        QStringList t;
        for (const ShownBox& b : boxes.boxes)
            t << b.text;
        return t;
    }

    ScriptedMessages boxes;
};

} // namespace pellory::test
