#include "tools/time/engine/SystemClock.h"

#include <cerrno>
#include <ctime>

namespace lp::time {
namespace {

int SetRealTimeClock(TimePoint when) {
    const auto since = when.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    timespec value{};
    value.tv_sec = static_cast<std::time_t>(seconds.count());
    value.tv_nsec =
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    return ::clock_settime(CLOCK_REALTIME, &value) == 0 ? 0 : errno;
}

}  // namespace

ClockAccess SystemClock() {
    return {[] { return std::chrono::system_clock::now(); }, &SetRealTimeClock};
}

}  // namespace lp::time
