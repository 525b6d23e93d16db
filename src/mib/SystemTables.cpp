#include "mib/SystemTables.h"

#include <fcntl.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lp::mib {
namespace {

template <typename T>
std::optional<std::vector<T>> Dump(std::uint16_t type, std::uint8_t family, int& error,
                                   std::vector<T> (*parse)(std::string_view)) {
    const std::optional<std::string> bytes = NetlinkExchange(DumpRequest(type, family), error);
    if (!bytes) {
        // A kernel built or booted without IPv6 refuses the family: it has no such table, not a broken one.
        if (family == AF_INET6 && error == EAFNOSUPPORT) {
            return std::vector<T>();
        }
        return std::nullopt;
    }
    return parse(*bytes);
}

template <typename Route, typename Address>
std::optional<Route> Lookup(const Address& destination, int& error,
                            std::vector<Route> (*parse)(std::string_view)) {
    const std::optional<std::string> bytes = NetlinkExchange(RouteRequest(destination), error);
    if (!bytes) {
        return std::nullopt;
    }
    std::vector<Route> routes = parse(*bytes);
    if (routes.empty()) {
        error = ENETUNREACH;
        return std::nullopt;
    }
    return routes.front();
}

}  // namespace

std::optional<std::string> ReadProcFile(const char* path, int& error) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    // Read straight into the result: a socket table of many thousand lines is megabytes.
    constexpr std::size_t kChunk = 1 << 16;
    std::string bytes;
    std::size_t used = 0;
    for (;;) {
        if (bytes.size() - used < kChunk) {
            bytes.resize(std::max(2 * bytes.size(), used + kChunk));
        }
        const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    bytes.resize(used);
    ::close(fd);
    return bytes;
}

std::optional<std::vector<Link>> ReadLinks(int& error) {
    return Dump<Link>(RTM_GETLINK, AF_UNSPEC, error, &ParseLinks);
}

std::optional<std::vector<Route>> ReadRoutes(int& error) {
    return Dump<Route>(RTM_GETROUTE, AF_INET, error, &ParseRoutes);
}

std::optional<std::vector<Neighbour>> ReadNeighbours(int& error) {
    return Dump<Neighbour>(RTM_GETNEIGH, AF_INET, error, &ParseNeighbours);
}

std::optional<std::vector<InterfaceAddress>> ReadInterfaceAddresses(int& error) {
    return Dump<InterfaceAddress>(RTM_GETADDR, AF_INET, error, &ParseInterfaceAddresses);
}

std::optional<Route> LookupRoute(Ipv4 destination, int& error) {
    return Lookup<Route>(destination, error, &ParseRoutes);
}

std::optional<std::vector<Route6>> ReadRoutes6(int& error) {
    return Dump<Route6>(RTM_GETROUTE, AF_INET6, error, &ParseRoutes6);
}

std::optional<std::vector<Neighbour6>> ReadNeighbours6(int& error) {
    return Dump<Neighbour6>(RTM_GETNEIGH, AF_INET6, error, &ParseNeighbours6);
}

std::optional<std::vector<InterfaceAddress6>> ReadInterfaceAddresses6(int& error) {
    return Dump<InterfaceAddress6>(RTM_GETADDR, AF_INET6, error, &ParseInterfaceAddresses6);
}

std::optional<Route6> LookupRoute6(const IpAddress& destination, int& error) {
    return Lookup<Route6>(destination, error, &ParseRoutes6);
}

std::optional<SourceFailure> CheckTableSources() {
    for (const char* path : {"/proc/net/snmp", "/proc/net/tcp", "/proc/net/udp"}) {
        if (::access(path, R_OK) != 0) {
            return SourceFailure{path, errno};
        }
    }
    int error = 0;
    if (!NetlinkExchange(DumpRequest(RTM_GETLINK, AF_UNSPEC), error)) {
        return SourceFailure{"rtnetlink", error};
    }
    return std::nullopt;
}

std::optional<SourceFailure> CheckArpSource() {
    int error = 0;
    if (!NetlinkExchange(DumpRequest(RTM_GETNEIGH, AF_INET), error)) {
        return SourceFailure{"rtnetlink", error};
    }
    return std::nullopt;
}

}  // namespace lp::mib
