#include "tools/arpscan/engine/ArpScanEngine.h"

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>

#include <chrono>

#include "core/Deadline.h"
#include "core/IpAddress.h"
#include "core/MessageFormat.h"
#include "core/Socket.h"
#include "mib/SystemTables.h"
#include "tools/arpscan/engine/InterfaceInfo.h"

namespace lp::arpscan {
namespace {

constexpr std::uint16_t kDiscardPort = 9;
constexpr auto kNeighbourPoll = std::chrono::milliseconds(20);
constexpr std::uint16_t kAnswered = NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;

Ipv4 MaskOf(std::uint8_t prefixLength) {
    return prefixLength == 0 ? 0 : ~Ipv4{0} << (32 - prefixLength);
}

bool Contains(const mib::Route& route, Ipv4 address) {
    return (address & MaskOf(route.prefixLength)) == (route.destination & MaskOf(route.prefixLength));
}

// The neighbour entry of the address on the interface: its state and hardware address.
std::optional<mib::Neighbour> Neighbour(Ipv4 address, std::uint32_t ifIndex) {
    int error = 0;
    const auto neighbours = mib::ReadNeighbours(error);
    if (!neighbours) {
        return std::nullopt;
    }
    for (const mib::Neighbour& neighbour : *neighbours) {
        if (neighbour.address == address && neighbour.ifIndex == ifIndex) {
            return neighbour;
        }
    }
    return std::nullopt;
}

// Any datagram to the address makes the kernel resolve it; the discard port takes it harmlessly.
void StartResolution(Ipv4 address, const CancelToken& cancel) {
    Socket socket = Socket::Udp();
    if (!socket.IsOpen() || socket.Connect(address, kDiscardPort, cancel,
                                           Deadline::In(std::chrono::seconds(1))) != IoStatus::Ok) {
        return;
    }
    std::size_t sent = 0;
    // A send that fails still asked the kernel for the neighbour, and the table tells the outcome.
    (void)socket.TrySend(std::string_view("\0", 1), sent);
}

const char* RouteTypeText(const mib::Route& route) {
    if (route.type != RTN_UNICAST) {
        return "Forward Type: Other";
    }
    return route.gateway == 0 ? "Forward Type: Local Route (The next hop is the final destination)"
                              : "Forward Type: Remote Route ( The next hop is not the final destination )";
}

const char* RouteProtocolText(std::uint8_t protocol) {
    switch (protocol) {
        case RTPROT_KERNEL:
            return "Route Protocol: Local Interface";
        case RTPROT_BOOT:
        case RTPROT_STATIC:
            return "Route Protocol: Static Route";
        case RTPROT_REDIRECT:
            return "Route Protocol: ICMP Redirect";
        case RTPROT_GATED:
            return "Route Protocol: Exterior Gateway Protocol";
        case RTPROT_RIP:
            return "Route Protocol: Berkeley RIP or RIP-II";
        case RTPROT_ISIS:
            return "Route Protocol: Dual IS-IS";
        case RTPROT_OSPF:
            return "Route Protocol: Open Shortest Path First\n";
        case RTPROT_BGP:
            return "Route Protocol: Border Gateway Protocol";
        default:
            return "Route Protocol: Other ( Not Specified )";
    }
}

bool AppendArp(std::string& text, Ipv4 address, const CancelToken& cancel) {
    const std::optional<std::string> hardware = SendArp(address, cancel);
    if (!hardware) {
        return false;
    }
    AppendHeading(text, "***** ARP Response *****");
    AppendLine(text, FormatMessage("IP Address: %1!s!", {ToDotted(address)}));
    AppendLine(text, FormatMessage("Adapter: %1!s!", {PhysicalText(*hardware)}));
    return true;
}

void AppendBestInterface(std::string& text, Ipv4 address) {
    int error = 0;
    const auto route = mib::LookupRoute(address, error);
    if (!route) {
        return;
    }
    AppendHeading(text, "***** Best Interface *****");
    if (const auto row = ReadInterface(route->ifIndex)) {
        AppendInterfaceLines(text, *row);
    }
}

void AppendBestRoute(std::string& text, Ipv4 address) {
    const auto route = BestRoute(address);
    if (!route) {
        return;
    }
    AppendHeading(text, "***** Best Route *****");
    AppendLine(text, FormatMessage("Forward Destination: %1!s!", {ToDotted(route->destination)}));
    AppendLine(text, FormatMessage("Forward Mask: %1!s!", {ToDotted(MaskOf(route->prefixLength))}));
    AppendLine(text, FormatMessage("Next Hop: %1!s!", {ToDotted(route->gateway)}));
    AppendLine(text, RouteTypeText(*route));
    AppendLine(text, RouteProtocolText(route->protocol));
    if (const auto row = ReadInterface(route->ifIndex)) {
        AppendLine(text, FormatMessage("Interface: %1!s!", {row->description}));
    }
}

}  // namespace

std::optional<std::string> SendArp(Ipv4 address, const CancelToken& cancel) {
    int error = 0;
    const auto route = mib::LookupRoute(address, error);
    // Only an address on a local link answers ARP; for others the kernel would ask for the gateway.
    if (!route || route->type != RTN_UNICAST || route->gateway != 0) {
        return std::nullopt;
    }
    StartResolution(address, cancel);
    const Deadline deadline = Deadline::In(std::chrono::milliseconds(kArpWaitMs));
    for (;;) {
        const auto neighbour = Neighbour(address, route->ifIndex);
        if (neighbour && (neighbour->state & kAnswered) != 0 && !neighbour->hardwareAddress.empty()) {
            return neighbour->hardwareAddress;
        }
        if ((neighbour && (neighbour->state & NUD_FAILED) != 0) || deadline.Expired() ||
            !SleepFor(Deadline::In(kNeighbourPoll), cancel)) {
            return std::nullopt;
        }
    }
}

std::optional<mib::Route> BestRoute(Ipv4 address) {
    int error = 0;
    const auto chosen = mib::LookupRoute(address, error);
    if (!chosen) {
        return std::nullopt;
    }
    // The kernel answers with the address itself as a host route; the table's own route it took is the
    // longest prefix holding the address on the same interface and gateway.
    const auto routes = mib::ReadRoutes(error);
    std::optional<mib::Route> best;
    for (const mib::Route& route : routes.value_or(std::vector<mib::Route>())) {
        if (route.table == RT_TABLE_MAIN && route.type == RTN_UNICAST && route.ifIndex == chosen->ifIndex &&
            route.gateway == chosen->gateway && Contains(route, address) &&
            (!best || route.prefixLength > best->prefixLength)) {
            best = route;
        }
    }
    return best ? best : chosen;
}

Result Run(const Options& options, const CancelToken& cancel) {
    Result result;
    if (options.address == 0xFFFFFFFF) {
        return result;
    }
    result.answered = AppendArp(result.text, options.address, cancel);
    if (options.bestInterface && !cancel.IsCancelled()) {
        AppendBestInterface(result.text, options.address);
    }
    if (options.bestRoute && !cancel.IsCancelled()) {
        AppendBestRoute(result.text, options.address);
    }
    return result;
}

std::string Report(const std::string& resultText) {
    return std::string(kTitle) + "\r\n\r\n" + resultText;
}

}  // namespace lp::arpscan
