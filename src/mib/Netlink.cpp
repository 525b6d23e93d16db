#include "mib/Netlink.h"

#include <arpa/inet.h>
#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace lp::mib {
namespace {

// Copies a fixed-size header out of bytes, never reading past them.
template <typename T>
bool ReadStruct(std::string_view bytes, T& out) {
    if (bytes.size() < sizeof(T)) {
        return false;
    }
    std::memcpy(&out, bytes.data(), sizeof(T));
    return true;
}

std::size_t Align(std::size_t size) {
    return (size + 3) & ~std::size_t{3};
}

struct Attribute {
    std::uint16_t type = 0;
    std::string_view data;
};

// The rtattr list after a message's fixed part (rtnetlink(7)); stops at the first one that does not fit.
std::vector<Attribute> Attributes(std::string_view bytes) {
    std::vector<Attribute> attributes;
    while (bytes.size() >= sizeof(rtattr)) {
        rtattr header{};
        ReadStruct(bytes, header);
        if (header.rta_len < sizeof(rtattr) || header.rta_len > bytes.size()) {
            break;
        }
        attributes.push_back({static_cast<std::uint16_t>(header.rta_type & NLA_TYPE_MASK),
                              bytes.substr(sizeof(rtattr), header.rta_len - sizeof(rtattr))});
        bytes.remove_prefix(std::min(bytes.size(), Align(header.rta_len)));
    }
    return attributes;
}

std::uint32_t U32(std::string_view data) {
    std::uint32_t value = 0;
    ReadStruct(data, value);
    return value;
}

// An IPv4 attribute (network order on the wire) in host order; 0 when it is not four octets.
Ipv4 Address(std::string_view data) {
    return data.size() == 4 ? ntohl(U32(data)) : 0;
}

// What the parsers need of each family: its number, its widest prefix and its address attributes.
template <typename Address>
struct FamilyOf;

template <>
struct FamilyOf<Ipv4> {
    static constexpr std::uint8_t kFamily = AF_INET;
    static constexpr std::uint8_t kBits = 32;
    static Ipv4 Zero() { return 0; }
    static std::optional<Ipv4> From(std::string_view data) {
        return data.size() == 4 ? std::optional<Ipv4>(Address(data)) : std::nullopt;
    }
};

template <>
struct FamilyOf<IpAddress> {
    static constexpr std::uint8_t kFamily = AF_INET6;
    static constexpr std::uint8_t kBits = 128;
    static IpAddress Zero() { return IpAddress::FromV6({}); }
    static std::optional<IpAddress> From(std::string_view data) {
        if (data.size() != 16) {
            return std::nullopt;
        }
        IpAddress::V6Bytes bytes{};
        std::memcpy(bytes.data(), data.data(), bytes.size());
        return IpAddress::FromV6(bytes);
    }
};

LinkStats Stats(std::string_view data) {
    rtnl_link_stats64 raw{};
    std::memcpy(&raw, data.data(), std::min(data.size(), sizeof(raw)));
    LinkStats stats;
    stats.rxPackets = raw.rx_packets;
    stats.txPackets = raw.tx_packets;
    stats.rxBytes = raw.rx_bytes;
    stats.txBytes = raw.tx_bytes;
    stats.rxErrors = raw.rx_errors;
    stats.txErrors = raw.tx_errors;
    stats.rxDropped = raw.rx_dropped;
    stats.txDropped = raw.tx_dropped;
    stats.multicast = raw.multicast;
    stats.rxNoHandler = raw.rx_nohandler;
    return stats;
}

// The hops of RTA_MULTIPATH (rtnetlink(7): a list of rtnexthop, each followed by its own attributes); the
// first also stands for the route's gateway and interface. Stops at the first hop that does not fit.
template <typename Address>
void NextHops(std::string_view data, BasicRoute<Address>& route) {
    while (data.size() >= sizeof(rtnexthop)) {
        rtnexthop header{};
        ReadStruct(data, header);
        if (header.rtnh_len < sizeof(rtnexthop) || header.rtnh_len > data.size()) {
            break;
        }
        BasicNextHop<Address> hop;
        hop.gateway = FamilyOf<Address>::Zero();
        hop.ifIndex = static_cast<std::uint32_t>(header.rtnh_ifindex);
        for (const Attribute& attribute :
             Attributes(data.substr(sizeof(rtnexthop), header.rtnh_len - sizeof(rtnexthop)))) {
            if (attribute.type == RTA_GATEWAY) {
                hop.gateway = FamilyOf<Address>::From(attribute.data).value_or(FamilyOf<Address>::Zero());
            }
        }
        route.nextHops.push_back(hop);
        data.remove_prefix(std::min(data.size(), Align(header.rtnh_len)));
    }
    if (!route.nextHops.empty()) {
        route.gateway = route.nextHops.front().gateway;
        route.ifIndex = route.nextHops.front().ifIndex;
    }
}

template <typename T>
std::vector<T> ParseAll(std::string_view bytes, std::uint16_t type,
                        std::optional<T> (*parse)(std::string_view)) {
    std::vector<T> items;
    for (const NetlinkMessage& message : SplitNetlink(bytes)) {
        if (message.type == type) {
            if (std::optional<T> item = parse(message.payload)) {
                items.push_back(std::move(*item));
            }
        }
    }
    return items;
}

class FileDescriptor final {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

std::atomic<std::uint32_t> g_sequence{1};

}  // namespace

std::vector<NetlinkMessage> SplitNetlink(std::string_view bytes) {
    std::vector<NetlinkMessage> messages;
    while (bytes.size() >= sizeof(nlmsghdr)) {
        nlmsghdr header{};
        ReadStruct(bytes, header);
        if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > bytes.size()) {
            break;
        }
        messages.push_back({header.nlmsg_type, header.nlmsg_flags,
                            bytes.substr(sizeof(nlmsghdr), header.nlmsg_len - sizeof(nlmsghdr))});
        bytes.remove_prefix(std::min(bytes.size(), Align(header.nlmsg_len)));
    }
    return messages;
}

std::optional<Link> ParseLink(std::string_view payload) {
    ifinfomsg info{};
    if (!ReadStruct(payload, info)) {
        return std::nullopt;
    }
    Link link;
    link.index = static_cast<std::uint32_t>(info.ifi_index);
    link.type = info.ifi_type;
    link.flags = info.ifi_flags;
    for (const Attribute& attribute : Attributes(payload.substr(Align(sizeof(ifinfomsg))))) {
        switch (attribute.type) {
            case IFLA_IFNAME:
                link.name = std::string(attribute.data.substr(0, attribute.data.find('\0')));
                break;
            case IFLA_MTU:
                link.mtu = U32(attribute.data);
                break;
            case IFLA_ADDRESS:
                link.address = std::string(attribute.data);
                break;
            case IFLA_OPERSTATE:
                link.operState = attribute.data.empty() ? 0 : static_cast<std::uint8_t>(attribute.data[0]);
                break;
            case IFLA_STATS64:
                link.stats = Stats(attribute.data);
                break;
            default:
                break;
        }
    }
    return link;
}

namespace {

template <typename Address>
std::optional<BasicRoute<Address>> ParseRouteOf(std::string_view payload) {
    using Family = FamilyOf<Address>;
    rtmsg header{};
    if (!ReadStruct(payload, header) || header.rtm_family != Family::kFamily ||
        header.rtm_dst_len > Family::kBits) {
        return std::nullopt;
    }
    BasicRoute<Address> route;
    route.destination = Family::Zero();
    route.gateway = Family::Zero();
    route.prefixLength = header.rtm_dst_len;
    route.table = header.rtm_table;
    route.type = header.rtm_type;
    route.protocol = header.rtm_protocol;
    route.scope = header.rtm_scope;
    for (const Attribute& attribute : Attributes(payload.substr(Align(sizeof(rtmsg))))) {
        switch (attribute.type) {
            case RTA_DST:
                route.destination = Family::From(attribute.data).value_or(Family::Zero());
                break;
            case RTA_GATEWAY:
                route.gateway = Family::From(attribute.data).value_or(Family::Zero());
                break;
            case RTA_OIF:
                route.ifIndex = U32(attribute.data);
                break;
            case RTA_PRIORITY:
                route.metric = U32(attribute.data);
                break;
            case RTA_TABLE:
                route.table = U32(attribute.data);
                break;
            case RTA_MULTIPATH:
                NextHops(attribute.data, route);
                break;
            default:
                break;
        }
    }
    return route;
}

template <typename Address>
std::optional<BasicNeighbour<Address>> ParseNeighbourOf(std::string_view payload) {
    using Family = FamilyOf<Address>;
    ndmsg header{};
    if (!ReadStruct(payload, header) || header.ndm_family != Family::kFamily) {
        return std::nullopt;
    }
    BasicNeighbour<Address> neighbour;
    neighbour.ifIndex = static_cast<std::uint32_t>(header.ndm_ifindex);
    neighbour.state = header.ndm_state;
    bool hasAddress = false;
    for (const Attribute& attribute : Attributes(payload.substr(Align(sizeof(ndmsg))))) {
        if (attribute.type == NDA_DST) {
            if (const auto address = Family::From(attribute.data)) {
                neighbour.address = *address;
                hasAddress = true;
            }
        } else if (attribute.type == NDA_LLADDR) {
            neighbour.hardwareAddress = std::string(attribute.data);
        }
    }
    if (!hasAddress) {
        return std::nullopt;
    }
    return neighbour;
}

template <typename Address>
std::optional<BasicInterfaceAddress<Address>> ParseInterfaceAddressOf(std::string_view payload) {
    using Family = FamilyOf<Address>;
    ifaddrmsg header{};
    if (!ReadStruct(payload, header) || header.ifa_family != Family::kFamily ||
        header.ifa_prefixlen > Family::kBits) {
        return std::nullopt;
    }
    BasicInterfaceAddress<Address> address;
    address.ifIndex = header.ifa_index;
    address.prefixLength = header.ifa_prefixlen;
    address.scope = header.ifa_scope;
    std::uint32_t flags = header.ifa_flags;
    bool hasAddress = false;
    for (const Attribute& attribute : Attributes(payload.substr(Align(sizeof(ifaddrmsg))))) {
        // IFA_LOCAL is the interface's own address; IFA_ADDRESS is the peer's on a point-to-point link.
        if (attribute.type == IFA_LOCAL || (attribute.type == IFA_ADDRESS && !hasAddress)) {
            const auto parsed = Family::From(attribute.data);
            address.address = parsed.value_or(Family::Zero());
            hasAddress = parsed.has_value();
        } else if (attribute.type == IFA_FLAGS) {
            flags = U32(attribute.data);
        }
    }
    if (!hasAddress) {
        return std::nullopt;
    }
    address.flags = flags;
    address.permanent = (flags & IFA_F_PERMANENT) != 0;
    return address;
}

}  // namespace

std::optional<Route> ParseRoute(std::string_view payload) {
    return ParseRouteOf<Ipv4>(payload);
}

std::optional<Route6> ParseRoute6(std::string_view payload) {
    return ParseRouteOf<IpAddress>(payload);
}

std::optional<Neighbour> ParseNeighbour(std::string_view payload) {
    return ParseNeighbourOf<Ipv4>(payload);
}

std::optional<Neighbour6> ParseNeighbour6(std::string_view payload) {
    return ParseNeighbourOf<IpAddress>(payload);
}

std::optional<InterfaceAddress> ParseInterfaceAddress(std::string_view payload) {
    return ParseInterfaceAddressOf<Ipv4>(payload);
}

std::optional<InterfaceAddress6> ParseInterfaceAddress6(std::string_view payload) {
    return ParseInterfaceAddressOf<IpAddress>(payload);
}

std::vector<Link> ParseLinks(std::string_view bytes) {
    return ParseAll<Link>(bytes, RTM_NEWLINK, &ParseLink);
}

std::vector<Route> ParseRoutes(std::string_view bytes) {
    return ParseAll<Route>(bytes, RTM_NEWROUTE, &ParseRoute);
}

std::vector<Neighbour> ParseNeighbours(std::string_view bytes) {
    return ParseAll<Neighbour>(bytes, RTM_NEWNEIGH, &ParseNeighbour);
}

std::vector<InterfaceAddress> ParseInterfaceAddresses(std::string_view bytes) {
    return ParseAll<InterfaceAddress>(bytes, RTM_NEWADDR, &ParseInterfaceAddress);
}

std::vector<Route6> ParseRoutes6(std::string_view bytes) {
    return ParseAll<Route6>(bytes, RTM_NEWROUTE, &ParseRoute6);
}

std::vector<Neighbour6> ParseNeighbours6(std::string_view bytes) {
    return ParseAll<Neighbour6>(bytes, RTM_NEWNEIGH, &ParseNeighbour6);
}

std::vector<InterfaceAddress6> ParseInterfaceAddresses6(std::string_view bytes) {
    return ParseAll<InterfaceAddress6>(bytes, RTM_NEWADDR, &ParseInterfaceAddress6);
}

namespace {

// RTM_GETROUTE for one address; oif, when not 0, binds the answer to that interface (a link-local
// address names its link by its zone).
std::string HostRouteRequest(std::uint8_t family, std::string_view address, std::uint32_t oif) {
    struct {
        nlmsghdr header;
        rtmsg route;
        rtattr destination;
        std::uint8_t address[16];
        rtattr interface;
        std::uint32_t index;
    } request{};
    const std::size_t destinationSpace = RTA_SPACE(address.size());
    const auto length = static_cast<std::uint32_t>(NLMSG_LENGTH(sizeof(rtmsg)) + destinationSpace +
                                                   (oif != 0 ? RTA_SPACE(sizeof(std::uint32_t)) : 0));
    request.header.nlmsg_len = length;
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.route.rtm_family = family;
    request.route.rtm_dst_len = static_cast<std::uint8_t>(address.size() * 8);
    request.destination.rta_len = static_cast<std::uint16_t>(RTA_LENGTH(address.size()));
    request.destination.rta_type = RTA_DST;
    std::memcpy(request.address, address.data(), address.size());
    std::string bytes(reinterpret_cast<const char*>(&request),
                      NLMSG_LENGTH(sizeof(rtmsg)) + destinationSpace);
    if (oif != 0) {
        rtattr interface {};
        interface.rta_len = static_cast<std::uint16_t>(RTA_LENGTH(sizeof(std::uint32_t)));
        interface.rta_type = RTA_OIF;
        bytes.append(reinterpret_cast<const char*>(&interface), sizeof interface);
        bytes.append(reinterpret_cast<const char*>(&oif), sizeof oif);
    }
    return bytes;
}

}  // namespace

std::string RouteRequest(Ipv4 destination) {
    const std::uint32_t raw = htonl(destination);
    return HostRouteRequest(AF_INET, std::string_view(reinterpret_cast<const char*>(&raw), sizeof raw), 0);
}

std::string RouteRequest(const IpAddress& destination) {
    if (destination.GetFamily() == IpAddress::Family::V4) {
        return RouteRequest(destination.V4());
    }
    const auto& bytes = destination.Bytes();
    return HostRouteRequest(AF_INET6, std::string_view(reinterpret_cast<const char*>(bytes.data()), 16),
                            destination.ScopeId());
}

std::string DumpRequest(std::uint16_t type, std::uint8_t family) {
    // The fixed part of each request type: ifinfomsg for links, ifaddrmsg for addresses, rtmsg and ndmsg
    // (both 12 octets) else.
    const std::size_t body = type == RTM_GETLINK   ? sizeof(ifinfomsg)
                             : type == RTM_GETADDR ? sizeof(ifaddrmsg)
                                                   : sizeof(rtmsg);
    nlmsghdr header{};
    header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(body));
    header.nlmsg_type = type;
    header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    std::string request(NLMSG_SPACE(body), '\0');
    std::memcpy(request.data(), &header, sizeof(header));
    request[NLMSG_HDRLEN] = static_cast<char>(family);
    return request;
}

std::optional<std::string> NetlinkExchange(std::string request, int& error) {
    const FileDescriptor fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (fd.Get() < 0) {
        error = errno;
        return std::nullopt;
    }
    // The kernel answers at once; the limit only keeps a broken socket from hanging the caller.
    const timeval limit{2, 0};
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    nlmsghdr header{};
    if (!ReadStruct(request, header)) {
        error = EINVAL;
        return std::nullopt;
    }
    header.nlmsg_seq = g_sequence.fetch_add(1);
    std::memcpy(request.data(), &header, sizeof(header));
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd.Get(), request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof(kernel)) < 0) {
        error = errno;
        return std::nullopt;
    }
    const bool dump = (header.nlmsg_flags & NLM_F_DUMP) == NLM_F_DUMP;
    std::string answer;
    std::string buffer(1 << 16, '\0');
    for (;;) {
        const ssize_t got = ::recv(fd.Get(), buffer.data(), buffer.size(), 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return std::nullopt;
        }
        const std::string_view datagram(buffer.data(), static_cast<std::size_t>(got));
        for (const NetlinkMessage& message : SplitNetlink(datagram)) {
            if (message.type == NLMSG_ERROR) {
                nlmsgerr status{};
                ReadStruct(message.payload, status);
                if (status.error != 0) {
                    error = -status.error;
                    return std::nullopt;
                }
            }
            if (message.type == NLMSG_DONE || message.type == NLMSG_ERROR || !dump) {
                answer.append(datagram);
                return answer;
            }
        }
        answer.append(datagram);
    }
}

}  // namespace lp::mib
