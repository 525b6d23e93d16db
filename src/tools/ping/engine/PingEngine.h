#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "tools/icmpcommon/EchoStatistics.h"
#include "tools/ping/engine/PingRow.h"

namespace lp::ping {

// The fields' accepted ranges.
inline constexpr std::uint32_t kMinPings = 1;
inline constexpr std::uint32_t kMaxPings = 999;
inline constexpr std::uint32_t kMinPacketSize = 1;
inline constexpr std::uint32_t kMaxPacketSize = 4096;
inline constexpr std::uint32_t kMinMs = 1;
inline constexpr std::uint32_t kMaxMs = 32000;

// What the fields hold before anything is stored, and what the command line takes when not told.
inline constexpr bool kDefaultNameLookup = false;
inline constexpr std::uint32_t kDefaultNumPings = 25;
inline constexpr bool kDefaultEndless = true;
inline constexpr std::uint16_t kDefaultPacketSize = 32;
inline constexpr std::uint32_t kDefaultDelayMs = 1000;
inline constexpr std::uint32_t kDefaultTimeoutMs = 1000;

struct Options {
    Target target;  // an address, or a host name looked up by the run
    FamilyPreference family = FamilyPreference::Any;
    bool nameLookup = kDefaultNameLookup;
    std::uint32_t numPings = kDefaultNumPings;
    bool endless = kDefaultEndless;  // numPings is ignored
    std::uint16_t packetSize = kDefaultPacketSize;
    std::uint32_t delayMs = kDefaultDelayMs;
    std::uint32_t timeoutMs = kDefaultTimeoutMs;
};

enum class Outcome {
    Finished,        // every request of the count was sent
    Stopped,         // the token was cancelled
    AlreadyRunning,  // another Ping run of this process is going; nothing was sent
    Unresolved,      // the host name has no address
    NotPermitted,    // ICMP is not allowed for this user
    OpenFailed,      // another reason the echo channel could not be opened (error holds the errno)
};

struct RunEnd {
    Outcome outcome = Outcome::Finished;
    int error = 0;
};

// Called on the run's thread after each request that leaves a row, with the figures including it.
using RowSink = std::function<void(const PingRow& row, const EchoStatistics& statistics)>;

// One Ping run: echo requests to the host one after another, Delay apart (also after the last one). A
// request that a cancel cuts short leaves no row. Only one run at a time in the process.
RunEnd Run(const Options& options, const CancelToken& cancel, const RowSink& sink);

// The message for a run that could not start (the page's message box, the command line's error stream);
// empty for a run that went (Finished, Stopped) and for AlreadyRunning, which ends without a word.
std::string FailureText(const RunEnd& end, const std::string& host);

}  // namespace lp::ping
