#pragma once

#include <functional>

#include "tools/time/engine/TimeText.h"

namespace lp::time {

// This computer's clock as the Time page reads and sets it. Replaceable, so that tests never set the
// real clock.
struct ClockAccess {
    std::function<TimePoint()> now;
    // Sets the clock; 0, or the errno of the refusal (EPERM without the privilege).
    std::function<int(TimePoint)> set;
};

// The real-time clock: read with the system clock, set with clock_settime (needs CAP_SYS_TIME).
ClockAccess SystemClock();

}  // namespace lp::time
