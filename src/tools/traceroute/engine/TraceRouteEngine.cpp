#include "tools/traceroute/engine/TraceRouteEngine.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "core/HostLookup.h"
#include "core/OneRunPerProcess.h"
#include "icmp/IcmpEcho.h"

namespace lp::traceroute {
namespace {

struct TraceRouteRun;

std::string NameOf(const IpAddress& address, const CancelToken& cancel) {
    NameLookup found = LookupHostName(address, cancel);
    return found.status == LookupStatus::Ok ? std::move(found.name) : std::string("Unknown");
}

Hop SendHop(CIcmpEcho& echo, const Options& options, const IpAddress& destination, int number,
            const std::vector<std::uint8_t>& payload, const CancelToken& cancel) {
    Hop hop;
    hop.number = number;
    const IcmpEchoOptions ip{static_cast<std::uint8_t>(number), 0};
    const std::optional<IcmpEchoReply> reply =
        echo.SendEcho(destination, payload, ip, std::chrono::milliseconds(options.timeoutMs), cancel);
    hop.replied = reply.has_value();
    if (reply) {
        hop.address = reply->address;
        hop.roundTripMs = reply->RoundTripMs();
        hop.unreachable = reply->status == IcmpEchoStatus::Unreachable;
        hop.mustFragment = reply->MustFragment();
        hop.unreachable = hop.unreachable || hop.mustFragment;
        if (options.lookup) {
            hop.name = NameOf(reply->address, cancel);
        }
    }
    return hop;
}

}  // namespace

Result Trace(const Options& options, const HopSink& sink, const CancelToken& cancel) {
    Result result;
    const OneRunPerProcess<TraceRouteRun> run;
    if (!run.Owned()) {
        result.outcome = Outcome::Busy;
        return result;
    }
    const IpLookup lookup = LookupAddress(options.target, options.family, cancel);
    if (lookup.status != LookupStatus::Ok || cancel.IsCancelled()) {
        result.outcome = lookup.status == LookupStatus::NotFound ? Outcome::NotResolved : Outcome::Cancelled;
        return result;
    }
    result.destination = lookup.address;
    CIcmpEcho echo;
    result.openStatus = echo.Open(result.destination.GetFamily());
    if (result.openStatus != IcmpOpenStatus::Ok) {
        result.outcome = Outcome::OpenFailed;
        result.openError = echo.OpenError();
        return result;
    }
    const std::vector<std::uint8_t> payload(options.packetSize, 0xFF);
    const int maxHops = std::min(options.maxHops, kMaxHopsLimit);
    for (int number = 1; number <= maxHops; ++number) {
        Hop hop = SendHop(echo, options, result.destination, number, payload, cancel);
        if (hop.mustFragment && !cancel.IsCancelled()) {
            // RFC 1191: the answer told the kernel the path's MTU, and it fragments the next request to
            // fit; this hop is asked again rather than shown as the router on the narrower link.
            hop = SendHop(echo, options, result.destination, number, payload, cancel);
        }
        sink(hop);
        result.hops = number;
        result.reached = hop.replied && hop.address == result.destination;
        // No request gets past a router that says the destination cannot be reached: further hops would
        // only show that router again, each time under a hop number it does not have. A request too
        // large for a link gets past once the kernel fragments it.
        result.unreachable = hop.unreachable && !hop.mustFragment && !result.reached;
        result.unreachableFrom = result.unreachable ? hop.address : IpAddress();
        if (result.reached || result.unreachable || cancel.IsCancelled()) {
            break;
        }
    }
    echo.Close();
    result.outcome = cancel.IsCancelled() ? Outcome::Cancelled : Outcome::Finished;
    return result;
}

}  // namespace lp::traceroute
