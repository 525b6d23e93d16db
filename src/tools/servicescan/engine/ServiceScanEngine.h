#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/AddressRange.h"
#include "core/CancelToken.h"
#include "core/IpAddress.h"
#include "core/RangeWalk.h"
#include "core/ReplyBound.h"
#include "tools/servicescan/engine/ServiceProbes.h"

namespace lp::servicescan {

// What the fields hold before anything is stored, and what the command line takes when not told.
inline constexpr std::uint16_t kDefaultPort = 80;
inline constexpr bool kDefaultLookup = false;
inline constexpr int kDefaultParallel = 16;
inline constexpr int kMaxParallel = 256;

// Each address may wait this many one-second rounds for its connects, all services together; a round
// that ends with the connect done or failed costs nothing.
inline constexpr int kConnectRounds = 5;
inline constexpr std::chrono::seconds kRound{1};
// A row's log keeps at most this many bytes of the dialogue, then a note that it was cut: a normal dialogue
// is a few hundred bytes, and every row is kept until the run's report is written.
inline constexpr std::size_t kLogLimit = 8192;

struct Options {
    Target start;  // host names or addresses, already reduced by ParseTarget
    Target end;    // the same as start for one address
    std::uint16_t port = kDefaultPort;
    std::optional<Service> service;  // nothing: "Check All...", every service in turn
    bool lookup = kDefaultLookup;
    int parallel = kDefaultParallel;  // addresses probed at once, 1 to kMaxParallel
    // How long one reply may take, all its lines together; what keeps arriving does not extend it.
    std::chrono::milliseconds replyWait = kReplyLimits.time;
    FamilyPreference family = FamilyPreference::Any;  // of the names' addresses
};

// A service recognised on an address, with the dialogue that showed it.
struct Row {
    IpAddress address;
    std::string hostName;  // with lookup on: the official name, or "Unknown"
    Service service = Service::Smtp;
    std::string log;  // every command sent and every line read, as they went over the wire, to kLogLimit
};

// The probe most recently started, for the status box.
struct Checking {
    IpAddress address;
    Service service = Service::Smtp;
    std::uint16_t port = 0;
};

enum class Outcome {
    Finished,
    Cancelled,     // Stop: the rows handed over so far stand
    Busy,          // another Service Scan run of this process is going on
    NotResolved,   // the start or the end has no address
    BadRange,      // the ends make no range a sweep takes: see rangeWarning
    SocketFailed,  // no socket could be made; the rows so far stand
};

struct Result {
    Outcome outcome = Outcome::Finished;
    AddressRange range;                  // as scanned, lower address first
    const char* rangeWarning = nullptr;  // BadRange: the field warning
    int socketError = 0;                 // SocketFailed: errno of the socket that could not be made
};

struct Sinks {
    std::function<void(const Row&)> row;  // in address order, then in the order of the services
    std::function<void(const Checking&)> checking;
    ProgressSink progress;  // addresses whose rows have all gone out
};

inline constexpr const char* kUnknown = "Unknown";

// Probes the port of every address of the range for the chosen service (or each in turn), up to
// options.parallel addresses at once on this thread. The rows are those of a run one address at a time,
// in the same order.
Result Scan(const Options& options, const Sinks& sinks, const CancelToken& cancel);

}  // namespace lp::servicescan
