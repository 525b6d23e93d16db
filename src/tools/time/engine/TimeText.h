#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "tools/time/engine/TimeWire.h"

namespace lp::time {

using TimePoint = std::chrono::system_clock::time_point;

inline constexpr const char* kUnableToObtainTime = "Unable to obtain time";

// Local date and time, "%m/%d/%Y %H:%M:%S".
std::string FormatLocalTime(std::int64_t unixSeconds);
std::string FormatLocalTime(TimePoint when);

TimePoint ToTimePoint(const ServerTime& time);

// This computer's time minus the server's, in whole seconds of the two times as shown (so that the
// figure is the difference of the two fields).
std::int64_t DifferenceSeconds(TimePoint now, const ServerTime& server);

// "%H:%M:%S" within a day, "%D days %H:%M:%S" beyond; a server ahead of this computer gives a
// leading "-".
std::string FormatDifference(std::int64_t seconds);

// What the Time page shows: its fields' texts.
struct Fields {
    std::string server;      // the "Time Server:" box
    std::string system;      // "System:"
    std::string serverTime;  // "Time Server:" of the result group
    std::string difference;  // "Difference:"
};

// "Time", then each label immediately followed by its field's text: the server box, "System:", the
// server's time and "Difference:".
std::string Report(const Fields& fields);

}  // namespace lp::time
