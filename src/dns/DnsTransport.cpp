#include "dns/DnsTransport.h"

#include <poll.h>

#include <array>
#include <utility>

#include "core/Deadline.h"

#include "core/Socket.h"
#include "dns/DnsMessage.h"
#include "dns/DnsReader.h"

namespace lp {
namespace {

// RFC 1035 2.3.4: UDP messages are at most 512 octets.
constexpr std::size_t kMaxUdpMessage = 512;

enum class Outcome { Accepted, Truncated, Silent, Stray };

DnsQueryStatus FromIo(IoStatus status) {
    switch (status) {
        case IoStatus::Cancelled:
            return DnsQueryStatus::Cancelled;
        case IoStatus::TimedOut:
            return DnsQueryStatus::BudgetSpent;  // the waits that can fail this way are given the query's
                                                 // deadline
        default:
            return DnsQueryStatus::SocketError;
    }
}

class UdpExchange final {
public:
    UdpExchange(std::string_view query, const DnsQueryLimits& limits, const CancelToken& cancel)
        : m_query(query),
          m_limits(limits),
          m_cancel(cancel),
          m_queryDeadline(Deadline::In(limits.queryWait)) {
        if (query.size() >= 2) {
            m_queryId = static_cast<std::uint16_t>(static_cast<std::uint8_t>(query[0]) << 8 |
                                                   static_cast<std::uint8_t>(query[1]));
        }
    }

    DnsQueryStatus Run(Ipv4 server, std::uint16_t port, std::vector<std::uint8_t>& reply);

private:
    DnsQueryStatus Send();
    DnsQueryStatus AwaitReply(std::vector<std::uint8_t>& reply, Outcome& outcome);
    DnsQueryStatus ReceiveOne(std::vector<std::uint8_t>& reply, Outcome& outcome);

    std::string_view m_query;
    const DnsQueryLimits& m_limits;
    const CancelToken& m_cancel;
    Deadline m_queryDeadline;
    std::uint16_t m_queryId = 0;
    Socket m_socket = Socket::Udp();
};

DnsQueryStatus UdpExchange::Run(Ipv4 server, std::uint16_t port, std::vector<std::uint8_t>& reply) {
    // Connected, so the kernel drops datagrams from anyone but the server and reports a refused port.
    const IoStatus connected =
        m_socket.IsOpen() ? m_socket.Connect(server, port, m_cancel, m_queryDeadline) : IoStatus::Error;
    if (connected != IoStatus::Ok) {
        return FromIo(connected);
    }
    int attemptsLeft = m_limits.attempts;
    int truncated = 0;
    for (;;) {
        Outcome outcome = Outcome::Silent;
        DnsQueryStatus status = Send();
        if (status == DnsQueryStatus::Ok) {
            status = AwaitReply(reply, outcome);
        }
        if (status != DnsQueryStatus::Ok || outcome == Outcome::Accepted) {
            return status;
        }
        if (outcome == Outcome::Truncated && ++truncated >= m_limits.truncatedReplies) {
            return DnsQueryStatus::Truncated;
        }
        if (outcome == Outcome::Silent && --attemptsLeft <= 0) {
            return DnsQueryStatus::NoReply;
        }
    }
}

DnsQueryStatus UdpExchange::Send() {
    // A full send buffer is waited out like silence: within the query's time.
    const IoStatus sent = m_socket.SendAll(m_query, m_cancel, m_queryDeadline);
    return sent == IoStatus::Ok ? DnsQueryStatus::Ok : FromIo(sent);
}

DnsQueryStatus UdpExchange::AwaitReply(std::vector<std::uint8_t>& reply, Outcome& outcome) {
    const Deadline attempt = Deadline::In(m_limits.attemptWait).Sooner(m_queryDeadline);
    for (int strays = 0; strays < m_limits.straysPerAttempt; ++strays) {
        const IoStatus readable = WaitFor(m_socket.Fd(), POLLIN, m_cancel, attempt);
        if (readable == IoStatus::TimedOut) {
            break;
        }
        if (readable != IoStatus::Ok) {
            return FromIo(readable);
        }
        const DnsQueryStatus status = ReceiveOne(reply, outcome);
        if (status != DnsQueryStatus::Ok || outcome != Outcome::Stray) {
            return status;
        }
    }
    outcome = Outcome::Silent;
    return m_queryDeadline.Expired() ? DnsQueryStatus::BudgetSpent : DnsQueryStatus::Ok;
}

DnsQueryStatus UdpExchange::ReceiveOne(std::vector<std::uint8_t>& reply, Outcome& outcome) {
    std::array<char, kMaxUdpMessage + 1> datagram{};  // the extra octet shows an oversize datagram
    std::size_t size = 0;
    const IoStatus received = m_socket.TryReceive(datagram.data(), datagram.size(), size);
    outcome = Outcome::Stray;
    if (received == IoStatus::Closed || received == IoStatus::WouldBlock) {
        return DnsQueryStatus::Ok;  // an empty datagram, or a wake-up without one
    }
    if (received != IoStatus::Ok) {
        return FromIo(received);  // a refused port comes here as ECONNREFUSED
    }
    if (size > kMaxUdpMessage) {
        return DnsQueryStatus::Oversize;
    }
    std::vector<std::uint8_t> bytes(datagram.begin(), datagram.begin() + static_cast<std::ptrdiff_t>(size));
    DnsReader header(bytes);
    std::uint16_t id = 0;
    std::uint8_t flags = 0;
    // RFC 1035 4.1.1: a response has QR set and copies the ID of its query.
    if (size < kDnsHeaderSize || !header.ReadU16(id) || !header.ReadU8(flags) || id != m_queryId ||
        (flags & 0x80) == 0) {
        return DnsQueryStatus::Ok;
    }
    // RFC 1035 4.1.1: TC, the message was cut to fit; it is never taken as the answer.
    outcome = (flags & 0x02) != 0 ? Outcome::Truncated : Outcome::Accepted;
    if (outcome == Outcome::Accepted) {
        reply = std::move(bytes);
    }
    return DnsQueryStatus::Ok;
}

}  // namespace

DnsQueryStatus ExchangeUdp(Ipv4 server, std::uint16_t port, std::string_view query,
                           const DnsQueryLimits& limits, const CancelToken& cancel,
                           std::vector<std::uint8_t>& reply) {
    UdpExchange exchange(query, limits, cancel);
    return exchange.Run(server, port, reply);
}

}  // namespace lp
