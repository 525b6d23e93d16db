#include "TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lp::test {
namespace {

sockaddr_in Address(const std::string& address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    return sa;
}

void SetTimeouts(int fd, int seconds) {
    const timeval tv{seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

TestClient::~TestClient() {
    Close();
}

void TestClient::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool TestClient::Connect(const std::string& address, std::uint16_t port) {
    Close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    SetTimeouts(m_fd, 5);
    const sockaddr_in sa = Address(address, port);
    const bool ok = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
    m_error = ok ? 0 : errno;
    return ok;
}

bool TestClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            m_error = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string TestClient::Read(std::size_t limit) {
    std::string data;
    char buffer[4096];
    while (data.size() < limit) {
        const ssize_t n = ::recv(m_fd, buffer, std::min(sizeof buffer, limit - data.size()), 0);
        if (n <= 0) {
            m_error = n == 0 ? 0 : errno;
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

std::string UdpExchange(const std::string& address, std::uint16_t port, std::string_view payload) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    SetTimeouts(fd, 2);
    const sockaddr_in sa = Address(address, port);
    std::string reply;
    if (::sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) >=
        0) {
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        reply.assign(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    ::close(fd);
    return reply;
}

}  // namespace lp::test
