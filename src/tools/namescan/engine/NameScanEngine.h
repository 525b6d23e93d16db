#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/CancelToken.h"
#include "core/IpAddress.h"
#include "core/Ipv4.h"

namespace lp::namescan {

// Lookups under way at once, by default and at most.
inline constexpr int kDefaultParallel = 16;
inline constexpr int kMaxParallel = 256;

struct Options {
    Target start;  // host names or addresses, already reduced by ParseTarget
    Target end;
    int parallel = kDefaultParallel;  // 1 is one lookup after the other
};

// One address of the range and the name the system's reverse lookup gives it.
struct Row {
    std::uint64_t number = 0;  // 1-based
    Ipv4 address = 0;
    std::string name;  // the official name, "Unknown", or empty for a lookup that Stop interrupted
};

enum class Outcome {
    Finished,
    Cancelled,    // Stop: the rows handed over so far stand
    Busy,         // another Name Scan run of this process is going on
    NotResolved,  // the start or the end has no IPv4 address
};

struct Result {
    Outcome outcome = Outcome::Finished;
    Ipv4 first = 0;  // the range as scanned, lower address first
    Ipv4 last = 0;
};

inline constexpr const char* kUnknown = "Unknown";

using RowSink = std::function<void(const Row&)>;

// A reverse lookup of every address from the lower to the higher end of the range through the system's
// resolver, up to options.parallel of them at once on the lookup pool; the rows go out in address order,
// the same whatever the number. A Stop ends the run at once; every address whose lookup had started keeps
// its row, in order, without a name where the lookup had not answered.
Result Scan(const Options& options, const RowSink& sink, const CancelToken& cancel);

}  // namespace lp::namescan
