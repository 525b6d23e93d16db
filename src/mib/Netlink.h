#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/IpAddress.h"
#include "core/Ipv4.h"

namespace lp::mib {

// One rtnetlink message: its type and what follows its header.
struct NetlinkMessage {
    std::uint16_t type = 0;
    std::uint16_t flags = 0;
    std::string_view payload;
};
// The messages of one or more received datagrams; stops at the first header that does not fit.
std::vector<NetlinkMessage> SplitNetlink(std::string_view bytes);

// Counters of a link (IFLA_STATS64, include/uapi/linux/if_link.h).
struct LinkStats {
    std::uint64_t rxPackets = 0;
    std::uint64_t txPackets = 0;
    std::uint64_t rxBytes = 0;
    std::uint64_t txBytes = 0;
    std::uint64_t rxErrors = 0;
    std::uint64_t txErrors = 0;
    std::uint64_t rxDropped = 0;
    std::uint64_t txDropped = 0;
    std::uint64_t multicast = 0;
    std::uint64_t rxNoHandler = 0;
};

// A network interface as RTM_NEWLINK describes it.
struct Link {
    std::uint32_t index = 0;
    std::string name;
    std::uint16_t type = 0;   // ARPHRD_*
    std::uint32_t flags = 0;  // IFF_*
    std::uint32_t mtu = 0;
    std::string address;         // hardware address octets; empty when the link has none
    std::uint8_t operState = 0;  // IF_OPER_*
    LinkStats stats;
};

// One next hop of a route: its gateway (0.0.0.0 or :: on the link) and interface.
template <typename Address>
struct BasicNextHop {
    Address gateway{};
    std::uint32_t ifIndex = 0;
};

// A route as RTM_NEWROUTE describes it; Address is Ipv4 (host order) or an IPv6 IpAddress.
template <typename Address>
struct BasicRoute {
    Address destination{};
    std::uint8_t prefixLength = 0;
    Address gateway{};  // 0.0.0.0 or :: for a route on the link; a multipath route's first hop
    std::uint32_t ifIndex = 0;
    // Every hop of a multipath route (RTA_MULTIPATH) in the kernel's order, the first one also above;
    // empty for a route of one hop. The kernel picks one of them for each flow.
    std::vector<BasicNextHop<Address>> nextHops;
    std::uint32_t metric = 0;
    std::uint32_t table = 0;
    std::uint8_t type = 0;  // RTN_*
    std::uint8_t protocol = 0;
    std::uint8_t scope = 0;
};
using Route = BasicRoute<Ipv4>;
using Route6 = BasicRoute<IpAddress>;

// A neighbour entry as RTM_NEWNEIGH describes it: ARP for IPv4, neighbour discovery for IPv6.
template <typename Address>
struct BasicNeighbour {
    std::uint32_t ifIndex = 0;
    Address address{};
    std::string hardwareAddress;
    std::uint16_t state = 0;  // NUD_*
};
using Neighbour = BasicNeighbour<Ipv4>;
using Neighbour6 = BasicNeighbour<IpAddress>;

// An address of an interface as RTM_NEWADDR describes it.
template <typename Address>
struct BasicInterfaceAddress {
    std::uint32_t ifIndex = 0;
    Address address{};
    std::uint8_t prefixLength = 0;
    std::uint8_t scope = 0;   // RT_SCOPE_*: universe (global), link, host
    std::uint32_t flags = 0;  // IFA_F_*
    bool permanent = false;   // IFA_F_PERMANENT: set by hand, not leased (DHCP addresses have a lifetime)
};
using InterfaceAddress = BasicInterfaceAddress<Ipv4>;
using InterfaceAddress6 = BasicInterfaceAddress<IpAddress>;

// Parsers of one message's payload; nullopt when it is too short or of the other family.
std::optional<Link> ParseLink(std::string_view payload);
std::optional<Route> ParseRoute(std::string_view payload);
std::optional<Neighbour> ParseNeighbour(std::string_view payload);
std::optional<InterfaceAddress> ParseInterfaceAddress(std::string_view payload);
std::optional<Route6> ParseRoute6(std::string_view payload);
std::optional<Neighbour6> ParseNeighbour6(std::string_view payload);
std::optional<InterfaceAddress6> ParseInterfaceAddress6(std::string_view payload);

// Every message of its kind in bytes (RTM_NEWLINK, RTM_NEWROUTE, RTM_NEWNEIGH).
std::vector<Link> ParseLinks(std::string_view bytes);
std::vector<Route> ParseRoutes(std::string_view bytes);
std::vector<Neighbour> ParseNeighbours(std::string_view bytes);
std::vector<InterfaceAddress> ParseInterfaceAddresses(std::string_view bytes);
std::vector<Route6> ParseRoutes6(std::string_view bytes);
std::vector<Neighbour6> ParseNeighbours6(std::string_view bytes);
std::vector<InterfaceAddress6> ParseInterfaceAddresses6(std::string_view bytes);

// Sends one request on a fresh NETLINK_ROUTE socket and gathers the answer: every datagram up to
// NLMSG_DONE for a dump, else the one reply. nullopt with errno's value in error when the socket fails,
// the kernel answers with an error, or nothing comes within two seconds.
std::optional<std::string> NetlinkExchange(std::string request, int& error);
// A dump request of type (RTM_GETLINK, RTM_GETROUTE, RTM_GETNEIGH) for family.
std::string DumpRequest(std::uint16_t type, std::uint8_t family);
// The kernel's choice of route to destination (RTM_GETROUTE with RTA_DST, as `ip route get`).
std::string RouteRequest(Ipv4 destination);
std::string RouteRequest(const IpAddress& destination);

}  // namespace lp::mib
