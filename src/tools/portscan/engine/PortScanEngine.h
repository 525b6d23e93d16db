#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "core/AddressRange.h"
#include "core/CancelToken.h"
#include "core/IpAddress.h"
#include "core/RangeWalk.h"
#include "core/ReplyBound.h"

namespace lp::portscan {

// The "Type" setting's numbers, which are also the socket type: stream or datagram.
enum class Protocol : int { Tcp = 1, Udp = 2 };

inline constexpr int kDefaultStartPort = 1;
inline constexpr int kDefaultEndPort = 1000;
inline constexpr int kDefaultType = static_cast<int>(Protocol::Tcp);
inline constexpr int kDefaultTimeoutSeconds = 5;
inline constexpr int kMaxTimeoutSeconds = 1000;
inline constexpr bool kDefaultShowResponse = false;
inline constexpr int kDefaultParallel = 64;
inline constexpr int kMaxParallel = 256;
inline constexpr int kMaxPort = 65535;

struct Options {
    Target start;  // host names or addresses, already reduced by ParseTarget
    Target end;
    std::uint16_t firstPort = kDefaultStartPort;  // none are probed when firstPort > lastPort
    std::uint16_t lastPort = kDefaultEndPort;
    Protocol protocol = Protocol::Tcp;
    std::uint32_t timeoutSeconds = kDefaultTimeoutSeconds;  // the TCP budget of one-second rounds; 0: none
    bool showResponse = kDefaultShowResponse;
    int parallel = kDefaultParallel;                  // probes in flight at once, 1 to kMaxParallel
    FamilyPreference family = FamilyPreference::Any;  // of the names' addresses
    // The response is a reply like any other: its wait ends within this, whatever the budget (0 included).
    std::chrono::milliseconds responseWait = kReplyLimits.time;
};

// An open port.
struct Row {
    IpAddress address;
    std::uint16_t port = 0;
    Protocol protocol = Protocol::Tcp;
    // The first bytes the service sent (at most 255, up to a zero byte), as received: TCP only with
    // showResponse, UDP always (the answer that showed the port open).
    std::string response;
};

enum class Outcome {
    Finished,
    Cancelled,     // Stop: the rows handed over so far stand
    Busy,          // another Port Scan run of this process is going on
    NotResolved,   // the start or the end has no address
    BadRange,      // the ends make no range a sweep takes: see rangeWarning
    SocketFailed,  // no socket could be made, or no local port was left (socketError): the rows found stand
};

struct Result {
    Outcome outcome = Outcome::Finished;
    AddressRange range;                  // as scanned, lower address first
    const char* rangeWarning = nullptr;  // BadRange: the field warning
    int socketError = 0;
};

struct Events {
    // A probe is starting (the "Testing:" box); may be empty.
    std::function<void(const IpAddress& address, std::uint16_t port)> probing;
    // An open port, in address order and then port order whatever options.parallel is.
    std::function<void(const Row& row)> open;
    // Probes settled, of every address's ports; may be empty.
    ProgressSink progress;
};

// Every port of the range on every address from the lower to the higher end, up to options.parallel
// probes at once on one thread, each a non-blocking socket waited on with one poll beside the cancel
// handle. A Stop ends the run at once; the open ports already found are handed over, in order.
Result Scan(const Options& options, const Events& events, const CancelToken& cancel);

}  // namespace lp::portscan
