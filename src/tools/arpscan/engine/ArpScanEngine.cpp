#include "tools/arpscan/engine/ArpScanEngine.h"

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <net/if.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/Deadline.h"
#include "core/IpAddress.h"
#include "core/MessageFormat.h"
#include "core/SafeText.h"
#include "core/Socket.h"
#include "mib/SystemTables.h"
#include "tools/arpscan/engine/InterfaceInfo.h"

namespace lp::arpscan {
namespace {

constexpr std::uint16_t kDiscardPort = 9;
constexpr auto kNeighbourPoll = std::chrono::milliseconds(20);
// An answer is an entry the host confirmed (REACHABLE) or one set by hand (PERMANENT, NOARP). STALE, DELAY
// and PROBE only remember an old answer while the kernel asks again whether it still holds.
constexpr std::uint16_t kAnswered = NUD_REACHABLE | NUD_PERMANENT | NUD_NOARP;
constexpr std::uint16_t kGaveUp = NUD_FAILED;

Ipv4 MaskOf(std::uint8_t prefixLength) {
    return prefixLength == 0 ? 0 : ~Ipv4{0} << (32 - prefixLength);
}

// What the query needs of each family's tables and texts.
bool Contains(const mib::Route& route, Ipv4 address) {
    return (address & MaskOf(route.prefixLength)) == (route.destination & MaskOf(route.prefixLength));
}

bool Contains(const mib::Route6& route, const IpAddress& address) {
    const auto& prefix = route.destination.Bytes();
    const auto& bytes = address.Bytes();
    for (std::size_t bit = 0; bit < route.prefixLength && bit < 128; ++bit) {
        const auto mask = static_cast<std::uint8_t>(0x80 >> (bit % 8));
        if ((prefix[bit / 8] & mask) != (bytes[bit / 8] & mask)) {
            return false;
        }
    }
    return true;
}

bool OnLink(const mib::Route& route) {
    return route.gateway == 0;
}

bool OnLink(const mib::Route6& route) {
    return route.gateway == IpAddress::FromV6({});
}

std::optional<mib::Route> KernelRoute(Ipv4 address, int& error) {
    return mib::LookupRoute(address, error);
}

std::optional<mib::Route6> KernelRoute(const IpAddress& address, int& error) {
    return mib::LookupRoute6(address, error);
}

std::optional<std::vector<mib::Route>> RoutesOf(Ipv4, int& error) {
    return mib::ReadRoutes(error);
}

std::optional<std::vector<mib::Route6>> RoutesOf(const IpAddress&, int& error) {
    return mib::ReadRoutes6(error);
}

std::optional<std::vector<mib::Neighbour>> NeighboursOf(Ipv4, int& error) {
    return mib::ReadNeighbours(error);
}

std::optional<std::vector<mib::Neighbour6>> NeighboursOf(const IpAddress&, int& error) {
    return mib::ReadNeighbours6(error);
}

std::string Text(Ipv4 address) {
    return ToDotted(address);
}

// A zone is shown by its interface's name, which is any local administrator's text.
std::string Text(const IpAddress& address) {
    return SafeText(address.ToString(), LineEnds::Escape);
}

const char* NeighbourFolder(Ipv4) {
    return "/proc/sys/net/ipv4/neigh/";
}

const char* NeighbourFolder(const IpAddress&) {
    return "/proc/sys/net/ipv6/neigh/";
}

// One of the interface's neighbour parameters (ip-sysctl.rst), or fallback when it cannot be read.
std::int64_t NeighbourParameter(const std::string& folder, const char* name, std::int64_t fallback) {
    int error = 0;
    const std::string path = folder + name;
    const std::optional<std::string> text = mib::ReadProcFile(path.c_str(), error);
    std::int64_t value = 0;
    if (!text || std::sscanf(text->c_str(), "%" SCNd64, &value) != 1 || value < 0) {
        return fallback;
    }
    return value;
}

// How long the kernel takes at most to settle the entry: a stale one waits delay_first_probe_time before
// it asks again, then asks ucast_solicit + app_solicit + mcast_resolicit times; an unknown one asks
// mcast_solicit + app_solicit times; each question waits retrans_time_ms. With the defaults a stale entry
// of a gone host fails after 8 s, an unknown address after 3 s.
template <typename Address>
std::chrono::milliseconds SettleTime(const Address& address, std::uint32_t ifIndex) {
    char name[IF_NAMESIZE] = {};
    if (::if_indextoname(ifIndex, name) == nullptr) {
        return std::chrono::milliseconds(kArpWaitMs);
    }
    const std::string folder = std::string(NeighbourFolder(address)) + name + "/";
    const std::int64_t delay = NeighbourParameter(folder, "delay_first_probe_time", 5) * 1000;
    const std::int64_t retransmit = NeighbourParameter(folder, "retrans_time_ms", 1000);
    const std::int64_t unicast = NeighbourParameter(folder, "ucast_solicit", 3);
    const std::int64_t multicast = NeighbourParameter(folder, "mcast_solicit", 3);
    const std::int64_t application = NeighbourParameter(folder, "app_solicit", 0);
    const std::int64_t resolicit = NeighbourParameter(folder, "mcast_resolicit", 0);
    const std::int64_t stale = delay + (unicast + application + resolicit) * retransmit;
    const std::int64_t unknown = (multicast + application) * retransmit;
    // A margin for the last answer to arrive; a setting of hours is not waited for.
    const std::int64_t settle = std::max(stale, unknown) + 500;
    return std::chrono::milliseconds(std::clamp<std::int64_t>(settle, kArpWaitMs, kArpWaitLimitMs));
}

std::string MaskText(const mib::Route& route) {
    return ToDotted(MaskOf(route.prefixLength));
}

// An IPv6 route's mask is its prefix length, as the Route Table shows it.
std::string MaskText(const mib::Route6& route) {
    return "/" + std::to_string(route.prefixLength);
}

bool SameAddress(Ipv4 a, Ipv4 b) {
    return a == b;
}

// The kernel's entries carry no zone; the interface they are on stands for it.
bool SameAddress(const IpAddress& a, const IpAddress& b) {
    return a.Bytes() == b.Bytes();
}

// The neighbour entry of the address on the interface: its state and hardware address.
template <typename Address>
auto Neighbour(const Address& address, std::uint32_t ifIndex)
    -> std::optional<typename decltype(NeighboursOf(address, std::declval<int&>()))::value_type::value_type> {
    int error = 0;
    const auto neighbours = NeighboursOf(address, error);
    if (!neighbours) {
        return std::nullopt;
    }
    for (const auto& neighbour : *neighbours) {
        if (SameAddress(neighbour.address, address) && neighbour.ifIndex == ifIndex) {
            return neighbour;
        }
    }
    return std::nullopt;
}

// Any datagram to the address makes the kernel resolve it (ARP, or neighbour discovery for IPv6), and a
// stale entry is asked again; the discard port takes it harmlessly. A UDP connect and a send that does
// not wait never block. False when no datagram could be given to the kernel.
bool StartResolution(Ipv4 address, const CancelToken& cancel) {
    Socket socket = Socket::Udp();
    if (!socket.IsOpen() || socket.Connect(address, kDiscardPort, cancel,
                                           Deadline::In(std::chrono::seconds(1))) != IoStatus::Ok) {
        return false;
    }
    std::size_t sent = 0;
    // A send that fails still asked the kernel for the neighbour, and the table tells the outcome.
    (void)socket.TrySend(std::string_view("\0", 1), sent);
    return true;
}

bool StartResolution(const IpAddress& address, const CancelToken&) {
    const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_port = htons(kDiscardPort);
    std::memcpy(&to.sin6_addr, address.Bytes().data(), 16);
    to.sin6_scope_id = address.ScopeId();
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    if (connected) {
        (void)::send(fd, "", 1, MSG_DONTWAIT);
    }
    ::close(fd);
    return connected;
}

const char* RouteTypeText(std::uint8_t type, bool onLink) {
    if (type != RTN_UNICAST) {
        return "Forward Type: Other";
    }
    return onLink ? "Forward Type: Local Route (The next hop is the final destination)"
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

// The hardware address that answers for an address on a local link.
template <typename Address>
std::optional<std::string> Resolve(const Address& address, const CancelToken& cancel) {
    int error = 0;
    const auto route = KernelRoute(address, error);
    // Only an address on a local link answers; for others the kernel would ask for the gateway.
    if (!route || route->type != RTN_UNICAST || !OnLink(*route)) {
        return std::nullopt;
    }
    if (!StartResolution(address, cancel)) {
        return std::nullopt;
    }
    // The entry as it was before is no answer: only what the kernel settles now, within its own time.
    const Deadline deadline = Deadline::In(SettleTime(address, route->ifIndex));
    for (;;) {
        const auto neighbour = Neighbour(address, route->ifIndex);
        if (neighbour && (neighbour->state & kAnswered) != 0 && !neighbour->hardwareAddress.empty()) {
            return neighbour->hardwareAddress;
        }
        if ((neighbour && (neighbour->state & kGaveUp) != 0) || deadline.Expired() ||
            !SleepFor(Deadline::In(kNeighbourPoll), cancel)) {
            return std::nullopt;
        }
    }
}

// Whether the hop the kernel chose is the route's, or one of a multipath route's.
template <typename Route>
bool HasHop(const Route& route, const Route& chosen) {
    if (route.nextHops.empty()) {
        return route.ifIndex == chosen.ifIndex && route.gateway == chosen.gateway;
    }
    return std::any_of(route.nextHops.begin(), route.nextHops.end(), [&](const auto& hop) {
        return hop.ifIndex == chosen.ifIndex && hop.gateway == chosen.gateway;
    });
}

// The route the kernel takes to the address, as its table holds it.
template <typename Address>
auto FindBestRoute(const Address& address) -> decltype(KernelRoute(address, std::declval<int&>())) {
    int error = 0;
    const auto chosen = KernelRoute(address, error);
    if (!chosen) {
        return std::nullopt;
    }
    // The kernel answers with the address itself as a host route, and with the hop it chose; the table's
    // own route it took is the longest prefix holding the address with that hop among its own.
    const auto routes = RoutesOf(address, error);
    auto best = decltype(chosen)();
    if (routes) {
        for (const auto& route : *routes) {
            if (route.table == RT_TABLE_MAIN && route.type == RTN_UNICAST && HasHop(route, *chosen) &&
                Contains(route, address) && (!best || route.prefixLength > best->prefixLength)) {
                best = route;
            }
        }
    }
    if (!best) {
        return chosen;
    }
    // Of a multipath route, the hop this address takes.
    best->gateway = chosen->gateway;
    best->ifIndex = chosen->ifIndex;
    return best;
}

template <typename Address>
bool AppendResponse(std::string& text, const Address& address, const char* heading,
                    const CancelToken& cancel) {
    const std::optional<std::string> hardware = Resolve(address, cancel);
    if (!hardware) {
        return false;
    }
    AppendHeading(text, heading);
    AppendLine(text, FormatMessage("IP Address: %1!s!", {Text(address)}));
    AppendLine(text, FormatMessage("Adapter: %1!s!", {PhysicalText(*hardware)}));
    return true;
}

template <typename Address>
void AppendBestInterface(std::string& text, const Address& address) {
    int error = 0;
    const auto route = KernelRoute(address, error);
    if (!route) {
        return;
    }
    AppendHeading(text, "***** Best Interface *****");
    if (const auto row = ReadInterface(route->ifIndex)) {
        AppendInterfaceLines(text, *row);
    }
}

template <typename Address>
void AppendBestRoute(std::string& text, const Address& address) {
    const auto route = FindBestRoute(address);
    if (!route) {
        return;
    }
    AppendHeading(text, "***** Best Route *****");
    AppendLine(text, FormatMessage("Forward Destination: %1!s!", {Text(route->destination)}));
    AppendLine(text, FormatMessage("Forward Mask: %1!s!", {MaskText(*route)}));
    AppendLine(text, FormatMessage("Next Hop: %1!s!", {Text(route->gateway)}));
    AppendLine(text, RouteTypeText(route->type, OnLink(*route)));
    AppendLine(text, RouteProtocolText(route->protocol));
    if (const auto row = ReadInterface(route->ifIndex)) {
        // An interface's name is any local administrator's text.
        AppendLine(text, FormatMessage("Interface: %1!s!", {SafeText(row->description, LineEnds::Escape)}));
    }
}

template <typename Address>
Result Query(const Address& address, const char* heading, const Options& options, const CancelToken& cancel) {
    Result result;
    result.answered = AppendResponse(result.text, address, heading, cancel);
    if (options.bestInterface && !cancel.IsCancelled()) {
        AppendBestInterface(result.text, address);
    }
    if (options.bestRoute && !cancel.IsCancelled()) {
        AppendBestRoute(result.text, address);
    }
    return result;
}

}  // namespace

std::optional<std::string> SendArp(Ipv4 address, const CancelToken& cancel) {
    return Resolve(address, cancel);
}

std::optional<std::string> SolicitNeighbour(const IpAddress& address, const CancelToken& cancel) {
    return Resolve(address, cancel);
}

std::optional<mib::Route> BestRoute(Ipv4 address) {
    return FindBestRoute(address);
}

std::optional<mib::Route6> BestRoute6(const IpAddress& address) {
    return FindBestRoute(address);
}

Result Run(const Options& options, const CancelToken& cancel) {
    if (options.address.GetFamily() == IpAddress::Family::V6) {
        return Query(options.address, kNeighbourHeading, options, cancel);
    }
    if (options.address.V4() == 0xFFFFFFFF) {
        return {};
    }
    return Query(options.address.V4(), "***** ARP Response *****", options, cancel);
}

std::optional<IpAddress> ParseQueryAddress(std::string_view text) {
    return IpAddress::ParseAny(text);
}

std::string Report(const std::string& resultText) {
    return std::string(kTitle) + "\r\n\r\n" + resultText;
}

}  // namespace lp::arpscan
