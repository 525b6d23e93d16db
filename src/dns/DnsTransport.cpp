#include "dns/DnsTransport.h"

#include <poll.h>

#include <array>
#include <utility>

#include "core/Socket.h"
#include "dns/DnsMessage.h"
#include "dns/DnsReader.h"

namespace lp {
namespace {

// RFC 1035 2.3.4: UDP messages are at most 512 octets.
constexpr std::size_t kMaxUdpMessage = 512;
constexpr int kWouldBlockPauseMs = 100;

enum class Outcome { Accepted, Truncated, Silent, Stray };

DnsQueryStatus FromIo(IoStatus status) {
    return status == IoStatus::Cancelled ? DnsQueryStatus::Cancelled : DnsQueryStatus::SocketError;
}

class UdpExchange final {
public:
    UdpExchange(std::string_view query, const DnsQueryLimits& limits, const CancelToken& cancel)
        : m_query(query), m_limits(limits), m_cancel(cancel), m_budgetLeft(limits.budget) {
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
    bool Charge() { return --m_budgetLeft > 0; }

    std::string_view m_query;
    const DnsQueryLimits& m_limits;
    const CancelToken& m_cancel;
    int m_budgetLeft;
    std::uint16_t m_queryId = 0;
    Socket m_socket = Socket::Udp();
};

DnsQueryStatus UdpExchange::Run(Ipv4 server, std::uint16_t port, std::vector<std::uint8_t>& reply) {
    // Connected, so the kernel drops datagrams from anyone but the server and reports a refused port.
    const IoStatus connected =
        m_socket.IsOpen() ? m_socket.Connect(server, port, m_cancel, 0) : IoStatus::Error;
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
    for (;;) {
        const IoStatus writable = WaitFor(m_socket.Fd(), POLLOUT, m_cancel, m_limits.pollMs);
        if (writable == IoStatus::Ok) {
            break;
        }
        if (writable != IoStatus::TimedOut) {
            return FromIo(writable);
        }
        if (!Charge()) {
            return DnsQueryStatus::BudgetSpent;
        }
    }
    for (;;) {
        const IoStatus sent = m_socket.SendAll(m_query, m_cancel, 0);
        if (sent != IoStatus::TimedOut) {
            return sent == IoStatus::Ok ? DnsQueryStatus::Ok : FromIo(sent);
        }
        // The send buffer is full: pause and try again.
        if (!SleepFor(kWouldBlockPauseMs, m_cancel)) {
            return DnsQueryStatus::Cancelled;
        }
        if (!Charge()) {
            return DnsQueryStatus::BudgetSpent;
        }
    }
}

DnsQueryStatus UdpExchange::AwaitReply(std::vector<std::uint8_t>& reply, Outcome& outcome) {
    // A datagram that is not our reply uses up a poll, so a flood of them cannot hold the query forever.
    for (int poll = 0; poll < m_limits.pollsPerAttempt; ++poll) {
        const IoStatus readable = WaitFor(m_socket.Fd(), POLLIN, m_cancel, m_limits.pollMs);
        if (readable == IoStatus::TimedOut) {
            if (!Charge()) {
                return DnsQueryStatus::BudgetSpent;
            }
            continue;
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
    return DnsQueryStatus::Ok;
}

DnsQueryStatus UdpExchange::ReceiveOne(std::vector<std::uint8_t>& reply, Outcome& outcome) {
    std::array<char, kMaxUdpMessage + 1> datagram{};  // the extra octet shows an oversize datagram
    std::size_t size = 0;
    const IoStatus received = m_socket.Receive(datagram.data(), datagram.size(), size, m_cancel, 0);
    outcome = Outcome::Stray;
    if (received == IoStatus::Closed || received == IoStatus::TimedOut) {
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
