// The refresh that lets window messages run: requests made while it runs
// become one more pass after it, never a pass inside it.
#include "ledger/RefreshLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

using pellory::ledger::RefreshLoop;

// Each case starts one pass whose body calls request() again from inside itself; the counts check
// that the loop turns those calls into later passes rather than nested ones, and runs the after
// callback once at the end.
TEST(RefreshLoopTest, RequestsDuringAPassRunOnceMoreAfterItNeverInside)
{
    const struct {
        const char* name;
        int requestsInFirstPass;
        int expectedPasses;
    } cases[] = {
        {"no request meanwhile", 0, 1},
        {"one request meanwhile", 1, 2},
        {"several requests meanwhile make one more pass", 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefreshLoop loop;
        // depth goes up on entry to a pass and down on exit, so deepest stays 1 only if no pass
        // ever starts while another is still on the stack.
        int passes = 0, depth = 0, deepest = 0, afters = 0;
        std::function<void()> request;
        request = [&] {
            loop.Run(
                [&] {
                    ++depth;
                    deepest = std::max(deepest, depth);
                    // Only the first pass issues requests; if every pass did, each deferred pass
                    // would ask for another. With 3 requests in the first pass the cases expect
                    // exactly 2 passes.
                    if (++passes == 1)
                        for (int i = 0; i < c.requestsInFirstPass; ++i)
                            request();
                    --depth;
                },
                [&] { ++afters; });
        };
        request();
        EXPECT_EQ(passes, c.expectedPasses);
        EXPECT_EQ(deepest, 1);
        EXPECT_EQ(afters, 1);
        EXPECT_FALSE(loop.Running());
    }
}

TEST(RefreshLoopTest, AFailingPassStillRunsAfterAndLeavesTheLoopUsable)
{
    RefreshLoop loop;
    int afters = 0;
    // The throwing pass must still run after once and leave Running() false, otherwise the second
    // Run below would not get its pass.
    EXPECT_THROW(loop.Run([] { throw std::runtime_error("refused"); }, [&] { ++afters; }), std::runtime_error);
    EXPECT_EQ(afters, 1);
    EXPECT_FALSE(loop.Running());

    int passes = 0;
    loop.Run([&] { ++passes; }, [&] { ++afters; });
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(afters, 2);
}

} // namespace
