#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>

#include "core/IpAddress.h"

namespace lp {

// The kernel's socket address of an IpAddress and a port, of either family, for the calls that take a
// sockaddr (connect, bind, sendto); the port in host byte order.
struct SockAddr {
    sockaddr_storage storage{};
    socklen_t length = 0;

    static SockAddr From(const IpAddress& address, std::uint16_t port);
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    sockaddr* Get() { return reinterpret_cast<sockaddr*>(&storage); }
    // What the kernel filled in (accept, recvfrom, getsockname); nullopt for another family or too short.
    std::optional<IpAddress> Address() const;
    std::uint16_t Port() const;
};

// AF_INET or AF_INET6.
int SocketFamily(IpAddress::Family family);

}  // namespace lp
