#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/AddressRange.h"
#include "core/CancelToken.h"
#include "core/IpAddress.h"
#include "core/RangeWalk.h"
#include "icmp/IcmpChannel.h"
#include "tools/icmpcommon/EchoStatistics.h"

namespace lp::pingscan {

// What the fields hold before anything is stored, and what the command line takes when not told.
inline constexpr std::uint32_t kDefaultTimeoutMs = 1000;
inline constexpr std::uint32_t kDefaultDelayMs = 1000;
inline constexpr std::uint16_t kDefaultPacketSize = 32;
inline constexpr bool kDefaultLookup = false;
// Requests waiting for their answers at once, by default and at most.
inline constexpr int kDefaultParallel = 32;
inline constexpr int kMaxParallel = 256;

struct Options {
    Target start;  // host names or addresses, already reduced by ParseTarget
    Target end;    // the same as start for one address
    std::uint32_t timeoutMs = kDefaultTimeoutMs;
    std::uint32_t delayMs = kDefaultDelayMs;  // after each address
    std::uint16_t packetSize = kDefaultPacketSize;
    bool lookup = kDefaultLookup;
    int parallel = kDefaultParallel;                  // 1 is one request after the other
    FamilyPreference family = FamilyPreference::Any;  // of the names' addresses
};

// One address of the range and its answer.
struct Probe {
    std::uint64_t number = 0;  // 1-based
    IpAddress address;
    bool replied = false;
    IpAddress from;  // who answered: the address itself, or a router saying it cannot be reached
    std::uint32_t roundTripMs = 0;
    std::string name;  // with lookup on: the scanned address's official name, or "Unknown"
};

enum class Outcome {
    Finished,
    Cancelled,    // Stop
    Busy,         // another Ping Scan run of this process is going on
    NotResolved,  // the start or the end has no address
    BadRange,     // the ends make no range a sweep takes: see rangeWarning
    OpenFailed,   // no echo channel: see openStatus and openError
};

struct Result {
    Outcome outcome = Outcome::Finished;
    AddressRange range;                  // as scanned, lower address first
    const char* rangeWarning = nullptr;  // BadRange: the field warning
    IcmpOpenStatus openStatus = IcmpOpenStatus::Ok;
    int openError = 0;
};

// Each answered or unanswered address with the figures of the run so far.
using ProbeSink = std::function<void(const Probe&, const EchoStatistics&)>;

// One echo request to each address from the lower to the higher end of the range, in order, Delay apart
// (and, with every one of options.parallel requests waiting, Delay after one of them is settled). The rows
// and figures are handed over in address order, the same whatever the number. A Stop while requests wait
// ends the run without handing those addresses over. progress counts the addresses handed over.
Result Scan(const Options& options, const ProbeSink& sink, const CancelToken& cancel,
            const ProgressSink& progress = {});

}  // namespace lp::pingscan
