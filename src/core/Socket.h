#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/CancelToken.h"
#include "core/Deadline.h"
#include "core/IpAddress.h"

namespace lp {

// Every call that returns one is [[nodiscard]]: a status not looked at may hide a failure.
enum class IoStatus {
    Ok,
    Closed,     // the peer closed the stream (a receive of 0 bytes on a stream socket)
    Cancelled,  // the run's CancelToken was set
    TimedOut,
    WouldBlock,  // a Try call: the socket cannot take or give anything now
    Error,       // see Socket::LastError()
};

// Waits until fd is ready for `events` (POLLIN/POLLOUT), the token is cancelled or the deadline passes.
// An expired deadline still looks once: a descriptor that is ready already gives Ok.
[[nodiscard]] IoStatus WaitFor(int fd, short events, const CancelToken& cancel, Deadline deadline);
// Sleeps until the deadline unless the token is cancelled first; false when cancelled.
[[nodiscard]] bool SleepFor(Deadline until, const CancelToken& cancel);

// A non-blocking IPv4 or IPv6 socket that offers blocking-style calls, each of which a Stop ends at once.
// Only the thread running the calls closes the descriptor (in the destructor or Close()).
class Socket final {
public:
    Socket() = default;
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    static Socket Tcp(IpAddress::Family family = IpAddress::Family::V4);
    static Socket Udp(IpAddress::Family family = IpAddress::Family::V4);

    bool IsOpen() const noexcept { return m_fd >= 0; }
    int Fd() const noexcept { return m_fd; }
    // errno of the last failed call (0 when none); ECONNREFUSED, ENETUNREACH, ...
    int LastError() const noexcept { return m_error; }
    void Close() noexcept;

    // The address's family must be the socket's. The calls that take an std::uint32_t speak IPv4 in
    // host byte order, as the program's own code holds it; ports are host byte order throughout.
    [[nodiscard]] IoStatus Connect(const IpAddress& address, std::uint16_t port, const CancelToken& cancel,
                                   Deadline deadline = Deadline::Never());
    [[nodiscard]] IoStatus Connect(std::uint32_t address, std::uint16_t port, const CancelToken& cancel,
                                   Deadline deadline = Deadline::Never());
    // The same without waiting, for a caller that waits on Fd() itself: Ok when connected at once,
    // WouldBlock while the handshake goes on (wait for POLLOUT, then FinishConnect), Error when it failed.
    [[nodiscard]] IoStatus StartConnect(const IpAddress& address, std::uint16_t port);
    [[nodiscard]] IoStatus StartConnect(std::uint32_t address, std::uint16_t port);
    // The outcome of the connect StartConnect began, once Fd() is writable or reports an error.
    [[nodiscard]] IoStatus FinishConnect();
    [[nodiscard]] IoStatus SendAll(std::string_view data, const CancelToken& cancel,
                                   Deadline deadline = Deadline::Never());
    // Ok with received > 0 (or 0 for an empty datagram), or Closed when the peer has closed the stream.
    [[nodiscard]] IoStatus Receive(char* buffer, std::size_t capacity, std::size_t& received,
                                   const CancelToken& cancel, Deadline deadline = Deadline::Never());

    // For a caller that runs its own event loop and waits on Fd() itself; neither call waits. TrySend
    // sends what the socket takes now (all of a datagram or none of it): Ok with sent > 0, or WouldBlock.
    // TryReceive is one read: Ok with received > 0 (or 0 for an empty datagram), Closed at the end of a
    // stream, or WouldBlock.
    [[nodiscard]] IoStatus TrySend(std::string_view data, std::size_t& sent);
    [[nodiscard]] IoStatus TryReceive(char* buffer, std::size_t capacity, std::size_t& received);
    // TryReceive that leaves the bytes waiting, for a reader that decides how many to take.
    [[nodiscard]] IoStatus TryPeek(char* buffer, std::size_t capacity, std::size_t& received);

    // Datagrams.
    [[nodiscard]] IoStatus Bind(const IpAddress& address, std::uint16_t port);
    [[nodiscard]] IoStatus Bind(std::uint32_t address, std::uint16_t port);
    [[nodiscard]] IoStatus SendTo(std::string_view data, const IpAddress& address, std::uint16_t port);
    [[nodiscard]] IoStatus SendTo(std::string_view data, std::uint32_t address, std::uint16_t port);
    [[nodiscard]] IoStatus ReceiveFrom(char* buffer, std::size_t capacity, std::size_t& received,
                                       IpAddress& from, std::uint16_t& fromPort, const CancelToken& cancel,
                                       Deadline deadline = Deadline::Never());
    // A datagram from an IPv6 sender gives fromAddress 0 here.
    [[nodiscard]] IoStatus ReceiveFrom(char* buffer, std::size_t capacity, std::size_t& received,
                                       std::uint32_t& fromAddress, std::uint16_t& fromPort,
                                       const CancelToken& cancel, Deadline deadline = Deadline::Never());

    // Local endpoint after bind or connect; nullopt when the socket has none.
    [[nodiscard]] std::optional<IpAddress> LocalEndpoint(std::uint16_t& port) const;
    // The peer's endpoint once connected.
    [[nodiscard]] std::optional<IpAddress> RemoteEndpoint(std::uint16_t& port) const;
    // A connected socket whose peer is its own local endpoint, in either family. A connect to a port of
    // this host where nothing listens may be given that very port as its source and meet itself: a TCP
    // simultaneous open, or a datagram socket that hears what it sends. Nothing listens there.
    [[nodiscard]] bool ConnectedToItself() const;

private:
    explicit Socket(int fd) : m_fd(fd) {}
    IoStatus Fail();
    IoStatus Read(char* buffer, std::size_t capacity, std::size_t& received, int flags);

    int m_fd = -1;
    int m_error = 0;
};

// A text for errno values met by sockets ("Connection refused", ...).
std::string ErrorText(int error);

}  // namespace lp
