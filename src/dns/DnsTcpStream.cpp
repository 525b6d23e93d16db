#include "dns/DnsTcpStream.h"

#include <array>

namespace lp {

DnsQueryStatus DnsTcpStream::Open(const IpAddress& server, std::uint16_t port, std::string_view query,
                                  Deadline wait, Deadline whole) {
    const auto framed = FrameForTcp(query);
    if (!framed) {
        return DnsQueryStatus::BadName;
    }
    m_socket = Socket::Tcp(server.GetFamily());
    if (!m_socket.IsOpen()) {
        return DnsQueryStatus::SocketError;
    }
    IoStatus status = m_socket.Connect(server, port, m_cancel, wait);
    if (status == IoStatus::Ok) {
        status = m_socket.SendAll(*framed, m_cancel, wait);
    }
    return FromIo(status, whole);
}

DnsQueryStatus DnsTcpStream::Next(std::vector<std::uint8_t>& message, Deadline wait, Deadline whole) {
    for (;;) {
        if (auto complete = m_reader.Next()) {
            message = std::move(*complete);
            return DnsQueryStatus::Ok;
        }
        std::array<char, 16384> piece{};
        std::size_t size = 0;
        const IoStatus status = m_socket.Receive(piece.data(), piece.size(), size, m_cancel, wait);
        if (status != IoStatus::Ok) {
            // A stream that ends, even inside a message (a length prefix larger than what follows), holds
            // no further reply.
            return FromIo(status, whole);
        }
        m_reader.Append(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), size));
    }
}

DnsQueryStatus DnsTcpStream::FromIo(IoStatus status, Deadline whole) const {
    switch (status) {
        case IoStatus::Ok:
            return DnsQueryStatus::Ok;
        case IoStatus::Cancelled:
            return DnsQueryStatus::Cancelled;
        case IoStatus::Closed:
            return DnsQueryStatus::Closed;
        case IoStatus::TimedOut:
            return whole.Expired() ? DnsQueryStatus::BudgetSpent : DnsQueryStatus::NoReply;
        default:
            return DnsQueryStatus::SocketError;
    }
}

}  // namespace lp
