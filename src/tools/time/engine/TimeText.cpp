#include "tools/time/engine/TimeText.h"

#include <ctime>

#include "core/MessageFormat.h"

namespace lp::time {

std::string FormatLocalTime(std::int64_t unixSeconds) {
    const std::time_t seconds = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) {
        return std::string();
    }
    char text[64] = {};
    const std::size_t length = std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    return std::string(text, length);
}

std::string FormatLocalTime(TimePoint when) {
    return FormatLocalTime(std::chrono::floor<std::chrono::seconds>(when).time_since_epoch().count());
}

TimePoint ToTimePoint(const ServerTime& time) {
    return TimePoint(std::chrono::seconds(time.unixSeconds) + std::chrono::milliseconds(time.milliseconds));
}

std::int64_t DifferenceSeconds(TimePoint now, const ServerTime& server) {
    return std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count() - server.unixSeconds;
}

std::string FormatDifference(std::int64_t seconds) {
    const char* sign = seconds < 0 ? "-" : "";
    const std::uint64_t magnitude =
        seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
    const std::uint64_t days = magnitude / 86400;
    const std::uint64_t rest = magnitude % 86400;
    const std::string clock = Printf("%02u:%02u:%02u", static_cast<unsigned>(rest / 3600),
                                     static_cast<unsigned>(rest / 60 % 60), static_cast<unsigned>(rest % 60));
    if (days == 0) {
        return sign + clock;
    }
    return sign + std::to_string(days) + " days " + clock;
}

std::string Report(const Fields& fields) {
    return "Time\r\nTime Server:" + fields.server + "\r\nSystem:" + fields.system +
           "\r\nTime Server:" + fields.serverTime + "\r\nDifference:" + fields.difference + "\r\n";
}

}  // namespace lp::time
