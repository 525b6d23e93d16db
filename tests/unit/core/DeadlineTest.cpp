#include "core/Deadline.h"

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "core/CancelToken.h"
#include "core/Socket.h"

namespace lp {
namespace {

using namespace std::chrono_literals;
using Clock = Deadline::Clock;

struct RemainingCase {
    const char* what;
    Clock::duration left;  // from "now" to the deadline
    std::chrono::milliseconds remaining;
    bool expired;
};

TEST(Deadline, RemainingRoundsUpToWholeMilliseconds) {
    const RemainingCase cases[] = {
        {"a microsecond away still waits a millisecond", 1us, 1ms, false},
        {"just under a millisecond", 999us, 1ms, false},
        {"exactly a millisecond", 1ms, 1ms, false},
        {"a nanosecond over a millisecond", 1ms + 1ns, 2ms, false},
        {"a little over a second", 1000ms + 500us, 1001ms, false},
        {"now", 0ns, 0ms, true},
        {"passed a moment ago", -1ns, 0ms, true},
        {"passed long ago", -5s, 0ms, true},
    };
    const Clock::time_point now = Clock::now();
    for (const auto& [what, left, remaining, expired] : cases) {
        SCOPED_TRACE(what);
        const Deadline deadline = Deadline::At(now + left);
        EXPECT_EQ(deadline.Remaining(now), remaining);
        EXPECT_EQ(deadline.Expired(now), expired);
        EXPECT_FALSE(deadline.IsNever());
    }
}

TEST(Deadline, NeverHasNoLimit) {
    const Deadline never = Deadline::Never();
    const Clock::time_point far = Clock::now() + 24h * 365 * 100;
    EXPECT_TRUE(never.IsNever());
    EXPECT_FALSE(never.Expired(far));
    EXPECT_EQ(never.Remaining(far), std::chrono::milliseconds::max());
}

TEST(Deadline, SoonerTakesTheEarlierLimit) {
    const Clock::time_point now = Clock::now();
    const Deadline near = Deadline::At(now + 10ms);
    const Deadline later = Deadline::At(now + 20ms);
    const Deadline never = Deadline::Never();
    EXPECT_EQ(near.Sooner(later).Remaining(now), 10ms);
    EXPECT_EQ(later.Sooner(near).Remaining(now), 10ms);
    EXPECT_EQ(never.Sooner(later).Remaining(now), 20ms);
    EXPECT_EQ(later.Sooner(never).Remaining(now), 20ms);
    EXPECT_TRUE(never.Sooner(never).IsNever());
    EXPECT_TRUE(near.Before(later));
    EXPECT_FALSE(later.Before(near));
    EXPECT_FALSE(near.Before(near));
    EXPECT_TRUE(near.Before(never));
    EXPECT_FALSE(never.Before(near));
}

// A wait counts whole milliseconds; rounding up keeps each of them from ending before its deadline, the
// fractions of a millisecond included.
TEST(Deadline, WaitsNeverEndBeforeTheirDeadline) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const CancelToken never;
    for (const std::chrono::microseconds duration : {0us, 300us, 1000us, 1500us, 2000us, 5000us}) {
        SCOPED_TRACE(std::to_string(duration.count()) + " us");
        const Deadline slept = Deadline::At(Clock::now() + duration);
        EXPECT_TRUE(SleepFor(slept, never));
        EXPECT_TRUE(slept.Expired());
        const Deadline waited = Deadline::At(Clock::now() + duration);
        EXPECT_EQ(WaitFor(pipeFds[0], POLLIN, never, waited), IoStatus::TimedOut);
        EXPECT_TRUE(waited.Expired());
    }
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

}  // namespace
}  // namespace lp
