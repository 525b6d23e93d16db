#include "tools/echoplus/engine/EchoChannel.h"

#include <sys/socket.h>

#include <cerrno>

#include "core/Connect.h"

namespace lp::echoplus {

Connection Connect(const Target& target, const CancelToken& cancel) {
    Connection result;
    lp::Connection made = ConnectTo(target.host, target.port, cancel, target.udp);
    result.connected = made.outcome == ConnectOutcome::Connected;
    result.cancelled = made.outcome == ConnectOutcome::Cancelled;
    result.socket = std::move(made.socket);
    return result;
}

ChannelStatus EchoChannel::Failed(int error) {
    m_error = error;
    switch (error) {
        case ECONNREFUSED:
            // A connected UDP socket learns of the ICMP port unreachable its last datagram caused.
            return m_udp ? ChannelStatus::Refused : ChannelStatus::Closed;
        case ECONNRESET:
        case EPIPE:
            return ChannelStatus::Closed;
        default:
            return ChannelStatus::Error;
    }
}

ChannelStatus EchoChannel::Send(std::string bytes) {
    if (bytes.empty()) {
        return ChannelStatus::Ok;
    }
    m_queue.push_back(std::move(bytes));
    return Flush();
}

ChannelStatus EchoChannel::Flush() {
    while (!m_queue.empty()) {
        const std::string& front = m_queue.front();
        const ssize_t n =
            ::send(Fd(), front.data() + m_frontSent, front.size() - m_frontSent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return ChannelStatus::Ok;
            }
            return Failed(errno);
        }
        m_frontSent += static_cast<std::size_t>(n);
        if (m_udp || m_frontSent == front.size()) {
            m_queue.pop_front();
            m_frontSent = 0;
        }
    }
    return ChannelStatus::Ok;
}

void EchoChannel::Close() {
    m_socket.Close();
    m_queue.clear();
    m_frontSent = 0;
}

ChannelStatus EchoChannel::Read(std::string& data) {
    data.clear();
    char buffer[kReadBytes];
    for (;;) {
        const ssize_t n = ::recv(Fd(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            data.assign(buffer, static_cast<std::size_t>(n));
            return ChannelStatus::Ok;
        }
        if (n == 0) {
            return m_udp ? ChannelStatus::Ok : ChannelStatus::Closed;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return ChannelStatus::Ok;
        }
        return Failed(errno);
    }
}

}  // namespace lp::echoplus
