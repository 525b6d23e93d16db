#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/CancelToken.h"

namespace lp {

enum class IoStatus {
    Ok,
    Closed,     // the peer closed the stream (a receive of 0 bytes)
    Cancelled,  // the run's CancelToken was set
    TimedOut,
    Error,  // see Socket::LastError()
};

// Milliseconds; a negative value waits without limit (until the data, an error or a Stop).
inline constexpr int kNoTimeout = -1;

// Waits until fd is ready for `events` (POLLIN/POLLOUT), the token is cancelled or the time runs out.
IoStatus WaitFor(int fd, short events, const CancelToken& cancel, int timeoutMs);
// Sleeps for ms unless the token is cancelled first; false when cancelled.
bool SleepFor(int ms, const CancelToken& cancel);

// A non-blocking IPv4 socket that offers blocking-style calls, each of which a Stop ends at once.
// Only the thread running the calls closes the descriptor (in the destructor or Close()).
class Socket final {
public:
    Socket() = default;
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    static Socket Tcp();
    static Socket Udp();

    bool IsOpen() const noexcept { return m_fd >= 0; }
    int Fd() const noexcept { return m_fd; }
    // errno of the last failed call (0 when none); ECONNREFUSED, ENETUNREACH, ...
    int LastError() const noexcept { return m_error; }
    void Close() noexcept;

    // Addresses are host byte order throughout the program's own code.
    IoStatus Connect(std::uint32_t address, std::uint16_t port, const CancelToken& cancel,
                     int timeoutMs = kNoTimeout);
    IoStatus SendAll(std::string_view data, const CancelToken& cancel, int timeoutMs = kNoTimeout);
    // Ok with received > 0, or Closed when the peer has closed the stream.
    IoStatus Receive(char* buffer, std::size_t capacity, std::size_t& received, const CancelToken& cancel,
                     int timeoutMs = kNoTimeout);

    // Datagrams.
    IoStatus Bind(std::uint32_t address, std::uint16_t port);
    IoStatus SendTo(std::string_view data, std::uint32_t address, std::uint16_t port);
    IoStatus ReceiveFrom(char* buffer, std::size_t capacity, std::size_t& received,
                         std::uint32_t& fromAddress, std::uint16_t& fromPort, const CancelToken& cancel,
                         int timeoutMs = kNoTimeout);

    // Local endpoint after bind or connect, host byte order.
    bool LocalEndpoint(std::uint32_t& address, std::uint16_t& port) const;

private:
    explicit Socket(int fd) : m_fd(fd) {}
    IoStatus Fail();

    int m_fd = -1;
    int m_error = 0;
};

// A text for errno values met by sockets ("Connection refused", ...).
std::string ErrorText(int error);

}  // namespace lp
