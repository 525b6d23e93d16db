#include "support/TcpListen.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/IpAddress.h"
#include "core/SockAddr.h"

namespace lp::test {

int ListenTcp(const std::string& address, std::uint16_t& port, std::string& error) {
    const auto parsed = IpAddress::ParseAny(address);
    if (!parsed) {
        error = "not an address: " + address;
        return -1;
    }
    SockAddr sa = SockAddr::From(*parsed, port);
    const int fd = ::socket(sa.Get()->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd, sa.Get(), sa.length) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::getsockname(fd, sa.Get(), &sa.length) != 0) {
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    port = sa.Port();
    return fd;
}

}  // namespace lp::test
