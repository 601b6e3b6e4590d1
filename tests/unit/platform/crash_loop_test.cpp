// The rule that stops reloading a page that keeps crashing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crash_loop.hpp"

namespace fq {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Crash times in seconds after a start, and the answer at each.
struct Case {
    // Both lists run in step: reload[i] is the answer expected at the crash at[i], so they must be
    // equally long.
    std::string name;
    std::vector<double> at;
    std::vector<bool> reload;
};

TEST(CrashLoop, StopsAtTheThirdCrashWithinThirtySeconds) {
    // The window is open at its far end: a crash 29.9 seconds old still counts, one exactly 30
    // seconds old does not. After the pair at 0 and 1, the crash at 40 is the first of a new
    // count, so only 42 is the third.
    const Case cases[] = {
        {"one crash", {0}, {true}},
        {"two quick crashes", {0, 1}, {true, true}},
        {"three quick crashes", {0, 1, 2}, {true, true, false}},
        {"three in just under the window", {0, 15, 29.9}, {true, true, false}},
        {"the first has left the window", {0, 15, 30}, {true, true, true}},
        {"a quiet day between crashes", {0, 100, 200, 300}, {true, true, true, true}},
        {"a pair, a pause, a pair", {0, 1, 40, 41}, {true, true, true, true}},
        {"a pair, a pause, three", {0, 1, 40, 41, 42}, {true, true, true, true, false}},
        {"stopped stays stopped", {0, 1, 2, 100, 200}, {true, true, false, false, false}},
    };
    for (const auto& c : cases) {
        CrashLoop loop;
        // Times are made up and passed in, so the test never waits.
        const auto start = CrashLoop::Clock::time_point{} + seconds(1000);
        std::vector<bool> got;
        // Scaling before the cast keeps fractions of a second; casting 29.9 first would give 29.
        for (double s : c.at) got.push_back(loop.reloadAfterCrash(start + milliseconds(static_cast<long>(s * 1000))));
        EXPECT_EQ(got, c.reload) << c.name;
        // Once refused, a reload stays refused, so the last answer alone tells the final state.
        EXPECT_EQ(loop.stopped(), !c.reload.back()) << c.name;
    }
}

TEST(CrashLoop, TryingAgainStartsTheCountAfresh) {
    CrashLoop loop;
    const auto t = CrashLoop::Clock::time_point{} + seconds(1000);
    EXPECT_TRUE(loop.reloadAfterCrash(t));
    EXPECT_TRUE(loop.reloadAfterCrash(t + seconds(1)));
    EXPECT_FALSE(loop.reloadAfterCrash(t + seconds(2)));
    loop.reset();
    EXPECT_FALSE(loop.stopped());
    // the crashes before the reset no longer count
    EXPECT_TRUE(loop.reloadAfterCrash(t + seconds(3)));
    // With the crashes before the reset still counted, this one would already be refused.
    EXPECT_TRUE(loop.reloadAfterCrash(t + seconds(4)));
    EXPECT_FALSE(loop.reloadAfterCrash(t + seconds(5)));
}

}  // namespace
}  // namespace fq
