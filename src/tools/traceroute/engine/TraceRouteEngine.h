#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "core/Ipv4.h"
#include "icmp/IcmpChannel.h"

namespace lp::traceroute {

// The hop number is the request's time-to-live, an 8-bit field.
inline constexpr int kMaxHopsLimit = 255;

// What the fields hold before anything is stored, and what the command line takes when not told.
inline constexpr std::uint32_t kDefaultTimeoutMs = 1000;
inline constexpr std::uint16_t kDefaultPacketSize = 32;
inline constexpr int kDefaultMaxHops = 30;
inline constexpr bool kDefaultLookup = false;
// Shown in the report as the page does; the hops never wait for it.
inline constexpr int kDefaultDelayMs = 1000;

struct Options {
    Target target;  // an address, or a host name looked up by the trace
    FamilyPreference family = FamilyPreference::Any;
    std::uint32_t timeoutMs = kDefaultTimeoutMs;
    std::uint16_t packetSize = kDefaultPacketSize;
    int maxHops = kDefaultMaxHops;  // 0 to kMaxHopsLimit
    bool lookup = kDefaultLookup;
};

// One hop: the router (or the destination) that answered the request with this time-to-live.
struct Hop {
    int number = 0;
    bool replied = false;
    IpAddress address;
    std::uint32_t roundTripMs = 0;
    bool unreachable = false;   // the answer says the destination cannot be reached from there
    bool mustFragment = false;  // that answer asks for a smaller packet (fragmentation needed, too big)
    std::string name;           // with lookup on: the address's official name, or "Unknown"
};

enum class Outcome {
    Finished,     // the destination answered, a router said it cannot be reached, or the hops ran out
    Cancelled,    // Stop
    Busy,         // another Trace Route run of this process is going on
    NotResolved,  // the host has no address (of the family asked for)
    OpenFailed,   // no echo channel: see openStatus and openError
};

struct Result {
    Outcome outcome = Outcome::Finished;
    IpAddress destination;
    bool reached = false;       // the destination itself answered
    bool unreachable = false;   // a router answered that the destination cannot be reached
    IpAddress unreachableFrom;  // that router
    int hops = 0;               // rows written
    IcmpOpenStatus openStatus = IcmpOpenStatus::Ok;
    int openError = 0;
};

using HopSink = std::function<void(const Hop&)>;

// Sends one echo request per hop with a rising time-to-live and hands each hop to sink as it is known.
// A Stop during a hop's wait still hands that hop over, as unanswered, before the run ends.
Result Trace(const Options& options, const HopSink& sink, const CancelToken& cancel);

}  // namespace lp::traceroute
