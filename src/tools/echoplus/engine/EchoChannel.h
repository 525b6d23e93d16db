#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "core/CancelToken.h"
#include "core/Connect.h"
#include "core/Socket.h"

namespace lp::echoplus {

inline constexpr std::uint16_t kEchoPort = 7;
inline constexpr std::size_t kReadBytes = 512;

struct Target {
    lp::Target host;  // an empty text means "localhost"
    std::uint16_t port = kEchoPort;
    bool udp = false;
    FamilyPreference family = FamilyPreference::Any;  // the family of a name's address
};

// Looks the host up and connects (over UDP this only fixes the peer). Blocks, but a Stop ends it at once.
Connection Connect(const Target& target, const CancelToken& cancel);

enum class ChannelStatus {
    Ok,       // done, or nothing to do yet (no data waiting; writes queued until the socket takes them)
    Closed,   // the server closed the connection or reset it
    Refused,  // over UDP: the server's host said no one listens on the port
    Error,    // see LastError()
};

// One session's socket, driven by its owner's event loop: nothing here waits. Writes the socket cannot
// take at once are kept, in order and whole datagrams over UDP, until Flush().
class EchoChannel final {
public:
    EchoChannel(Socket socket, bool udp) : m_socket(std::move(socket)), m_udp(udp) {}

    int Fd() const { return m_socket.Fd(); }
    bool IsUdp() const { return m_udp; }
    int LastError() const { return m_error; }

    // Queues one write and sends whatever of the queue the socket takes now.
    [[nodiscard]] ChannelStatus Send(std::string bytes);
    // Sends more of the queue; for when the socket has become writable.
    [[nodiscard]] ChannelStatus Flush();
    bool HasQueued() const { return !m_queue.empty(); }
    // Closes the socket; what was still queued is dropped.
    void Close();

    // One read of up to kReadBytes octets; Ok with empty data when nothing is waiting. An empty datagram
    // is Ok and empty too.
    [[nodiscard]] ChannelStatus Read(std::string& data);

private:
    ChannelStatus Failed();

    Socket m_socket;
    bool m_udp;
    int m_error = 0;
    std::deque<std::string> m_queue;
    std::size_t m_frontSent = 0;  // octets of the first queued write already sent (TCP)
};

}  // namespace lp::echoplus
