#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/AddressRange.h"
#include "core/CancelToken.h"
#include "core/IpAddress.h"
#include "core/RangeWalk.h"

namespace lp::namescan {

// Lookups under way at once, by default and at most.
inline constexpr int kDefaultParallel = 16;
inline constexpr int kMaxParallel = 256;

struct Options {
    Target start;  // host names or addresses, already reduced by ParseTarget
    Target end;
    int parallel = kDefaultParallel;                  // 1 is one lookup after the other
    FamilyPreference family = FamilyPreference::Any;  // of the names' addresses
};

// One address of the range and the name the system's reverse lookup gives it.
struct Row {
    std::uint64_t number = 0;  // 1-based
    IpAddress address;
    std::string name;  // the official name, "Unknown", or empty for a lookup that Stop interrupted
};

enum class Outcome {
    Finished,
    Cancelled,    // Stop: the rows handed over so far stand
    Busy,         // another Name Scan run of this process is going on
    NotResolved,  // the start or the end has no address
    BadRange,     // the ends make no range a sweep takes: see rangeWarning
};

struct Result {
    Outcome outcome = Outcome::Finished;
    AddressRange range;                  // as scanned, lower address first
    const char* rangeWarning = nullptr;  // BadRange: the field warning
};

inline constexpr const char* kUnknown = "Unknown";

using RowSink = std::function<void(const Row&)>;

// A reverse lookup of every address from the lower to the higher end of the range through the system's
// resolver, up to options.parallel of them at once on the lookup pool; the rows go out in address order,
// the same whatever the number. A Stop ends the run at once; every address whose lookup had started keeps
// its row, in order, without a name where the lookup had not answered. progress counts the rows.
Result Scan(const Options& options, const RowSink& sink, const CancelToken& cancel,
            const ProgressSink& progress = {});

}  // namespace lp::namescan
