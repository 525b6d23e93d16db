#include "tools/echoplus/engine/EchoChannel.h"

#include <cerrno>
#include <string_view>

namespace lp::echoplus {

Connection Connect(const Target& target, const CancelToken& cancel) {
    return ConnectTo(target.host, target.port, cancel, target.udp, target.family);
}

ChannelStatus EchoChannel::Failed() {
    m_error = m_socket.LastError();
    switch (m_error) {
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
        const std::string_view front = std::string_view(m_queue.front()).substr(m_frontSent);
        std::size_t sent = 0;
        const IoStatus status = m_socket.TrySend(front, sent);
        if (status == IoStatus::WouldBlock) {
            return ChannelStatus::Ok;
        }
        if (status != IoStatus::Ok) {
            return Failed();
        }
        m_frontSent += sent;
        if (m_udp || sent == front.size()) {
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
    std::size_t received = 0;
    switch (m_socket.TryReceive(buffer, sizeof buffer, received)) {
        case IoStatus::Ok:
            data.assign(buffer, received);  // an empty datagram over UDP gives nothing to show
            return ChannelStatus::Ok;
        case IoStatus::Closed:
            return ChannelStatus::Closed;
        case IoStatus::WouldBlock:
            return ChannelStatus::Ok;
        default:
            return Failed();
    }
}

}  // namespace lp::echoplus
