#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace lp {

// How far a sweep is, as the page's bar and the terminal show it: "1234/65536, 0:42 left". The time left
// is the pace so far carried over the rest; it is left out until the first unit is done, and at the end.
std::string ProgressText(std::uint64_t done, std::uint64_t total,
                         std::chrono::steady_clock::duration elapsed);

// Seconds as "M:SS", or "H:MM:SS" from an hour on.
std::string ClockText(std::uint64_t seconds);

}  // namespace lp
