#pragma once
// A statement made to fail on purpose, to prove that an action which writes
// leaves nothing of itself behind: a temporary trigger raises an error at
// the chosen statement, with the text the engine then reports.
#include "platform/DbError.h"
#include "support/TestEnv.h"

#include <QString>
#include <gtest/gtest.h>

#include <utility>

namespace pellory::test {

// While it lives, the statement when names ("BEFORE UPDATE OF Msum ON
// AccountInfo WHEN NEW.ID = 2") fails with text.
class InjectedFailure {
public:
    InjectedFailure(TestEnv& env, const QString& when, const QString& text = QStringLiteral("injected"))
        : env_(env)
    {
        QString quoted = text;
        quoted.replace(u'\'', QStringLiteral("''"));
        env_.exec(QStringLiteral("CREATE TEMP TRIGGER injected_failure %1 BEGIN SELECT RAISE(ABORT, '%2'); END")
                      .arg(when, quoted));
    }
    ~InjectedFailure() { env_.exec(QStringLiteral("DROP TRIGGER injected_failure")); }
    InjectedFailure(const InjectedFailure&) = delete;
    InjectedFailure& operator=(const InjectedFailure&) = delete;

private:
    TestEnv& env_;
};

// Runs action with the statement when names failing: the action must raise
// the injected error, and snapshot (everything it could touch, as one text)
// must read afterwards as it did before, with no transaction left open.
template <class Snapshot, class Action>
void ExpectFailureLeavesNoTrace(TestEnv& env, const QString& when, Snapshot&& snapshot, Action&& action)
{
    const QString before = snapshot();
    {
        const InjectedFailure failure(env, when);
        try {
            std::forward<Action>(action)();
            ADD_FAILURE() << "the action did not fail";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("injected"))) << e.description().toStdString();
        }
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(env.db().TransactionDepth(), 0);
}

} // namespace pellory::test
