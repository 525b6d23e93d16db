#include "core/SockAddr.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace lp {

SockAddr SockAddr::From(const IpAddress& address, std::uint16_t port) {
    SockAddr sa;
    if (address.IsV6()) {
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        std::memcpy(&v6.sin6_addr, address.Bytes().data(), sizeof v6.sin6_addr);
        v6.sin6_scope_id = address.ScopeId();
        std::memcpy(&sa.storage, &v6, sizeof v6);
        sa.length = sizeof v6;
    } else {
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        v4.sin_addr.s_addr = htonl(address.V4());
        std::memcpy(&sa.storage, &v4, sizeof v4);
        sa.length = sizeof v4;
    }
    return sa;
}

std::optional<IpAddress> SockAddr::Address() const {
    if (storage.ss_family == AF_INET && length >= sizeof(sockaddr_in)) {
        sockaddr_in v4{};
        std::memcpy(&v4, &storage, sizeof v4);
        return IpAddress::FromV4(ntohl(v4.sin_addr.s_addr));
    }
    if (storage.ss_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, &storage, sizeof v6);
        IpAddress::V6Bytes bytes{};
        std::memcpy(bytes.data(), &v6.sin6_addr, bytes.size());
        return IpAddress::FromV6(bytes, v6.sin6_scope_id);
    }
    return std::nullopt;
}

std::uint16_t SockAddr::Port() const {
    // sin_port and sin6_port sit at the same offset, just after the family.
    static_assert(offsetof(sockaddr_in, sin_port) == offsetof(sockaddr_in6, sin6_port));
    in_port_t port = 0;
    std::memcpy(&port, reinterpret_cast<const char*>(&storage) + offsetof(sockaddr_in, sin_port),
                sizeof port);
    return ntohs(port);
}

int SocketFamily(IpAddress::Family family) {
    return family == IpAddress::Family::V6 ? AF_INET6 : AF_INET;
}

}  // namespace lp
