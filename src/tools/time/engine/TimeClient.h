#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "tools/time/engine/TimeWire.h"

namespace lp::time {

// The values of the "Protocol" setting.
enum class Protocol : std::int32_t {
    UdpTime = 0,  // RFC 868 over UDP, port 37
    TcpTime = 1,  // RFC 868 over TCP, port 37
    Sntp = 2,     // RFC 4330 over UDP, port 123
};

inline constexpr Protocol kDefaultProtocol = Protocol::Sntp;

std::uint16_t DefaultPort(Protocol protocol);

inline constexpr int kTimeoutMs = 10000;
inline constexpr int kResendMs = 1000;

struct Options {
    Target target;  // an address, or a host name looked up by the request
    Protocol protocol = kDefaultProtocol;
    std::uint16_t port = 0;  // 0: the protocol's own
    int timeoutMs = kTimeoutMs;
    // A datagram request is sent again when no answer came within this time, never more often.
    int resendMs = kResendMs;
    FamilyPreference family = FamilyPreference::Any;  // the family of a name's address
};

enum class Outcome {
    Ok,
    NoHost,     // the name could not be resolved
    Failed,     // refused, unreachable, closed before a whole answer
    TimedOut,   // no answer within timeoutMs
    Cancelled,  // Stop
};

struct Result {
    Outcome outcome = Outcome::Failed;
    ServerTime time;
    int requestsSent = 0;  // datagrams sent (0 over TCP)
    // The last SNTP reply that was no time: a Kiss-o'-Death or an unsynchronised server. The run goes on
    // waiting for a time until its time-out, and after a kiss sends no more requests.
    std::optional<SntpRefusal> refusal;
    int error = 0;  // errno of a Failed connect, send or receive; 0 for a short answer
};

// Why a run that is not Ok gave no time, for the status line: "Connection refused", "No answer after
// 10 s", the server's kiss code; empty for a Stop.
std::string FailureText(const Result& result, const Options& options);

// Asks the server for its time. Every wait is a poll that a Stop ends at once.
Result GetTime(const Options& options, const CancelToken& cancel);

}  // namespace lp::time
