#include "core/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <utility>

#include "core/SockAddr.h"

namespace lp {
namespace {

// poll's timeout: -1 waits without limit.
int PollMs(Deadline deadline) {
    if (deadline.IsNever()) {
        return -1;
    }
    return static_cast<int>(std::min<std::chrono::milliseconds::rep>(deadline.Remaining().count(), INT_MAX));
}

// Without its descriptor (eventfd failed) a token can only be seen between wake-ups, so wake often.
int PollSlice(const CancelToken& cancel, int timeoutMs) {
    constexpr int kSliceMs = 20;
    if (cancel.Fd() >= 0) {
        return timeoutMs;
    }
    return timeoutMs < 0 || timeoutMs > kSliceMs ? kSliceMs : timeoutMs;
}

int OpenSocket(IpAddress::Family family, int type) {
    return ::socket(SocketFamily(family), type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// getsockname or getpeername as an address and port.
std::optional<IpAddress> Endpoint(int fd, int (*call)(int, sockaddr*, socklen_t*), std::uint16_t& port) {
    SockAddr sa;
    sa.length = sizeof sa.storage;
    if (call(fd, sa.Get(), &sa.length) != 0) {
        return std::nullopt;
    }
    port = sa.Port();
    return sa.Address();
}

bool IsDatagram(int fd) {
    int type = 0;
    socklen_t length = sizeof type;
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_DGRAM;
}

}  // namespace

IoStatus WaitFor(int fd, short events, const CancelToken& cancel, Deadline deadline) {
    for (;;) {
        if (cancel.IsCancelled()) {
            return IoStatus::Cancelled;
        }
        pollfd fds[2] = {{fd, events, 0}, {cancel.Fd(), POLLIN, 0}};
        const int n = ::poll(fds, 2, PollSlice(cancel, PollMs(deadline)));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return IoStatus::Error;
        }
        if (fds[1].revents != 0 || cancel.IsCancelled()) {
            return IoStatus::Cancelled;
        }
        if (fds[0].revents != 0) {
            return IoStatus::Ok;
        }
        if (deadline.Expired()) {
            return IoStatus::TimedOut;
        }
    }
}

bool SleepFor(Deadline until, const CancelToken& cancel) {
    for (;;) {
        if (cancel.IsCancelled()) {
            return false;
        }
        if (until.Expired()) {
            return true;
        }
        pollfd fd{cancel.Fd(), POLLIN, 0};
        if (::poll(&fd, 1, PollSlice(cancel, PollMs(until))) > 0) {
            return false;
        }
    }
}

Socket::~Socket() {
    Close();
}

Socket::Socket(Socket&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_error(std::exchange(other.m_error, 0)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_error = std::exchange(other.m_error, 0);
    }
    return *this;
}

Socket Socket::Tcp(IpAddress::Family family) {
    Socket s(OpenSocket(family, SOCK_STREAM));
    if (!s.IsOpen()) {
        s.m_error = errno;
    }
    return s;
}

Socket Socket::Udp(IpAddress::Family family) {
    Socket s(OpenSocket(family, SOCK_DGRAM));
    if (!s.IsOpen()) {
        s.m_error = errno;
    }
    return s;
}

void Socket::Close() noexcept {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

IoStatus Socket::Fail() {
    m_error = errno;
    return IoStatus::Error;
}

IoStatus Socket::Connect(std::uint32_t address, std::uint16_t port, const CancelToken& cancel,
                         Deadline deadline) {
    return Connect(IpAddress::FromV4(address), port, cancel, deadline);
}

IoStatus Socket::Connect(const IpAddress& address, std::uint16_t port, const CancelToken& cancel,
                         Deadline deadline) {
    if (!IsOpen()) {
        return IoStatus::Error;
    }
    if (cancel.IsCancelled()) {
        return IoStatus::Cancelled;
    }
    const IoStatus started = StartConnect(address, port);
    if (started != IoStatus::WouldBlock) {
        return started;
    }
    const IoStatus waited = WaitFor(m_fd, POLLOUT, cancel, deadline);
    if (waited != IoStatus::Ok) {
        if (waited == IoStatus::Error) {
            return Fail();
        }
        return waited;
    }
    return FinishConnect();
}

IoStatus Socket::StartConnect(std::uint32_t address, std::uint16_t port) {
    return StartConnect(IpAddress::FromV4(address), port);
}

IoStatus Socket::StartConnect(const IpAddress& address, std::uint16_t port) {
    const SockAddr sa = SockAddr::From(address, port);
    if (::connect(m_fd, sa.Get(), sa.length) == 0) {
        return IoStatus::Ok;
    }
    return errno == EINPROGRESS ? IoStatus::WouldBlock : Fail();
}

IoStatus Socket::FinishConnect() {
    int soError = 0;
    socklen_t len = sizeof soError;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) {
        return Fail();
    }
    // A reset after the handshake means the peer accepted and dropped us at once: the connection was
    // made, and the next receive reports the end. A refused connect reports ECONNREFUSED instead.
    if (soError != 0 && soError != ECONNRESET) {
        m_error = soError;
        return IoStatus::Error;
    }
    return IoStatus::Ok;
}

IoStatus Socket::SendAll(std::string_view data, const CancelToken& cancel, Deadline deadline) {
    while (!data.empty()) {
        if (cancel.IsCancelled()) {
            return IoStatus::Cancelled;
        }
        std::size_t sent = 0;
        const IoStatus status = TrySend(data, sent);
        if (status == IoStatus::Ok) {
            data.remove_prefix(sent);
            continue;
        }
        if (status != IoStatus::WouldBlock) {
            return status;
        }
        const IoStatus waited = WaitFor(m_fd, POLLOUT, cancel, deadline);
        if (waited != IoStatus::Ok) {
            return waited == IoStatus::Error ? Fail() : waited;
        }
    }
    return IoStatus::Ok;
}

IoStatus Socket::Receive(char* buffer, std::size_t capacity, std::size_t& received, const CancelToken& cancel,
                         Deadline deadline) {
    received = 0;
    for (;;) {
        if (cancel.IsCancelled()) {
            return IoStatus::Cancelled;
        }
        const IoStatus status = TryReceive(buffer, capacity, received);
        if (status != IoStatus::WouldBlock) {
            return status;
        }
        const IoStatus waited = WaitFor(m_fd, POLLIN, cancel, deadline);
        if (waited != IoStatus::Ok) {
            return waited == IoStatus::Error ? Fail() : waited;
        }
    }
}

IoStatus Socket::TrySend(std::string_view data, std::size_t& sent) {
    sent = 0;
    for (;;) {
        const ssize_t n = ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n >= 0) {
            sent = static_cast<std::size_t>(n);
            return IoStatus::Ok;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return IoStatus::WouldBlock;
        }
        if (errno != EINTR) {
            return Fail();
        }
    }
}

IoStatus Socket::TryReceive(char* buffer, std::size_t capacity, std::size_t& received) {
    return Read(buffer, capacity, received, 0);
}

IoStatus Socket::TryPeek(char* buffer, std::size_t capacity, std::size_t& received) {
    return Read(buffer, capacity, received, MSG_PEEK);
}

IoStatus Socket::Read(char* buffer, std::size_t capacity, std::size_t& received, int flags) {
    received = 0;
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, capacity, flags);
        if (n > 0) {
            received = static_cast<std::size_t>(n);
            return IoStatus::Ok;
        }
        if (n == 0) {
            // Only a stream ends this way; on a datagram socket it is an empty datagram, an answer.
            return capacity == 0 || IsDatagram(m_fd) ? IoStatus::Ok : IoStatus::Closed;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return IoStatus::WouldBlock;
        }
        if (errno != EINTR) {
            return Fail();
        }
    }
}

IoStatus Socket::Bind(std::uint32_t address, std::uint16_t port) {
    return Bind(IpAddress::FromV4(address), port);
}

IoStatus Socket::Bind(const IpAddress& address, std::uint16_t port) {
    const SockAddr sa = SockAddr::From(address, port);
    if (::bind(m_fd, sa.Get(), sa.length) != 0) {
        return Fail();
    }
    return IoStatus::Ok;
}

IoStatus Socket::SendTo(std::string_view data, std::uint32_t address, std::uint16_t port) {
    return SendTo(data, IpAddress::FromV4(address), port);
}

IoStatus Socket::SendTo(std::string_view data, const IpAddress& address, std::uint16_t port) {
    const SockAddr sa = SockAddr::From(address, port);
    for (;;) {
        const ssize_t n = ::sendto(m_fd, data.data(), data.size(), MSG_NOSIGNAL, sa.Get(), sa.length);
        if (n >= 0) {
            return IoStatus::Ok;
        }
        if (errno != EINTR) {
            return Fail();
        }
    }
}

IoStatus Socket::ReceiveFrom(char* buffer, std::size_t capacity, std::size_t& received,
                             std::uint32_t& fromAddress, std::uint16_t& fromPort, const CancelToken& cancel,
                             Deadline deadline) {
    IpAddress from;
    const IoStatus status = ReceiveFrom(buffer, capacity, received, from, fromPort, cancel, deadline);
    if (status == IoStatus::Ok) {
        fromAddress = from.IsV6() ? 0 : from.V4();
    }
    return status;
}

IoStatus Socket::ReceiveFrom(char* buffer, std::size_t capacity, std::size_t& received, IpAddress& from,
                             std::uint16_t& fromPort, const CancelToken& cancel, Deadline deadline) {
    received = 0;
    for (;;) {
        if (cancel.IsCancelled()) {
            return IoStatus::Cancelled;
        }
        SockAddr sa;
        sa.length = sizeof sa.storage;
        const ssize_t n = ::recvfrom(m_fd, buffer, capacity, 0, sa.Get(), &sa.length);
        if (n >= 0) {
            received = static_cast<std::size_t>(n);
            from = sa.Address().value_or(IpAddress{});
            fromPort = sa.Port();
            return IoStatus::Ok;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return Fail();
        }
        const IoStatus waited = WaitFor(m_fd, POLLIN, cancel, deadline);
        if (waited != IoStatus::Ok) {
            return waited == IoStatus::Error ? Fail() : waited;
        }
    }
}

std::optional<IpAddress> Socket::LocalEndpoint(std::uint16_t& port) const {
    return Endpoint(m_fd, ::getsockname, port);
}

std::optional<IpAddress> Socket::RemoteEndpoint(std::uint16_t& port) const {
    return Endpoint(m_fd, ::getpeername, port);
}

bool Socket::ConnectedToItself() const {
    std::uint16_t localPort = 0;
    std::uint16_t peerPort = 0;
    const std::optional<IpAddress> local = LocalEndpoint(localPort);
    const std::optional<IpAddress> peer = RemoteEndpoint(peerPort);
    return local && peer && localPort == peerPort && *local == *peer;
}

std::string ErrorText(int error) {
    char buffer[256] = {};
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return text != nullptr ? std::string(text) : std::string("Unknown error");
}

}  // namespace lp
