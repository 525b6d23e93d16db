#include "core/ProgressText.h"

#include <cmath>

#include "core/MessageFormat.h"

namespace lp {

std::string ClockText(std::uint64_t seconds) {
    const auto hours = static_cast<unsigned long long>(seconds / 3600);
    const auto minutes = static_cast<unsigned>(seconds / 60 % 60);
    const auto rest = static_cast<unsigned>(seconds % 60);
    return hours > 0 ? Printf("%llu:%02u:%02u", hours, minutes, rest) : Printf("%u:%02u", minutes, rest);
}

std::string ProgressText(std::uint64_t done, std::uint64_t total,
                         std::chrono::steady_clock::duration elapsed) {
    std::string text =
        Printf("%llu/%llu", static_cast<unsigned long long>(done), static_cast<unsigned long long>(total));
    if (done == 0 || done >= total) {
        return text;
    }
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // Rounded up: a sweep that has a moment left says 0:01, not 0:00.
    const long double left = static_cast<long double>(spent) * static_cast<long double>(total - done) /
                             static_cast<long double>(done);
    const auto seconds = static_cast<std::uint64_t>(std::ceil(left / 1000.0L));
    return text + ", " + ClockText(seconds) + " left";
}

}  // namespace lp
