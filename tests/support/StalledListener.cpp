#include "support/StalledListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace lp::test {

int StalledListener::HangingConnects() const {
    in_addr address{};
    if (::inet_pton(AF_INET, m_address.c_str(), &address) != 1) {
        return 0;
    }
    // The kernel prints the address as the in-memory word of network-order bytes, the port as a number.
    char remote[16];
    std::snprintf(remote, sizeof remote, "%08X:%04X", address.s_addr, m_port);
    std::ifstream table("/proc/thread-self/net/tcp");
    std::string line;
    int hanging = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot;
        std::string local;
        std::string peer;
        std::string state;
        if (fields >> slot >> local >> peer >> state && peer == remote && state == "02") {  // TCP_SYN_SENT
            ++hanging;
        }
    }
    return hanging;
}

testing::AssertionResult StalledListener::Start() {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(m_port);
    if (::inet_pton(AF_INET, m_address.c_str(), &sa.sin_addr) != 1) {
        return testing::AssertionFailure() << "not an IPv4 address: " << m_address;
    }
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t length = sizeof sa;
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(m_listenFd, 0) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&sa), &length) != 0) {
        const int error = errno;
        Close();
        return testing::AssertionFailure()
               << "cannot listen on " << m_address << ": " << std::strerror(error);
    }
    m_port = ntohs(sa.sin_port);
    // The filler completes at once; it is what makes the queue full.
    m_fillerFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fillerFd < 0 || ::connect(m_fillerFd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        const int error = errno;
        Close();
        return testing::AssertionFailure() << "cannot fill the accept queue: " << std::strerror(error);
    }
    return testing::AssertionSuccess();
}

void StalledListener::Close() {
    for (int* fd : {&m_fillerFd, &m_listenFd}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

}  // namespace lp::test
