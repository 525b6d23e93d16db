#include "dns/DnsTransport.h"

#include <poll.h>

#include <array>
#include <utility>

#include "core/Deadline.h"
#include "core/Socket.h"
#include "dns/DnsMatch.h"
#include "dns/DnsMessage.h"
#include "dns/DnsTcpStream.h"

namespace lp {
namespace {

// RFC 1035 2.3.4: UDP messages are at most 512 octets.
constexpr std::size_t kMaxUdpMessage = 512;

enum class Outcome { Accepted, Truncated, Silent, Stray };

using Bytes = std::vector<std::uint8_t>;

Bytes AsBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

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

std::chrono::milliseconds Since(Deadline::Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Deadline::Clock::now() - start);
}

class UdpExchange final {
public:
    UdpExchange(std::string_view query, const DnsQueryLimits& limits, const CancelToken& cancel,
                Deadline queryDeadline)
        : m_query(query),
          m_queryBytes(AsBytes(query)),
          m_limits(limits),
          m_cancel(cancel),
          m_queryDeadline(queryDeadline) {}

    // Ok with the reply, or Ok with Truncated() when the answer does not fit a datagram.
    DnsQueryStatus Run(const IpAddress& server, std::uint16_t port, Bytes& reply);
    bool Truncated() const noexcept { return m_truncated; }
    int Error() const noexcept { return m_socket.LastError(); }

private:
    DnsQueryStatus Send();
    DnsQueryStatus AwaitReply(Bytes& reply, Outcome& outcome);
    DnsQueryStatus ReceiveOne(Bytes& reply, Outcome& outcome);

    std::string_view m_query;
    Bytes m_queryBytes;
    const DnsQueryLimits& m_limits;
    const CancelToken& m_cancel;
    Deadline m_queryDeadline;
    bool m_truncated = false;
    Socket m_socket;
};

DnsQueryStatus UdpExchange::Run(const IpAddress& server, std::uint16_t port, Bytes& reply) {
    m_socket = Socket::Udp(server.GetFamily());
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
            m_truncated = true;
            return DnsQueryStatus::Ok;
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

DnsQueryStatus UdpExchange::AwaitReply(Bytes& reply, Outcome& outcome) {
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

DnsQueryStatus UdpExchange::ReceiveOne(Bytes& reply, Outcome& outcome) {
    std::array<char, kMaxUdpMessage + 1> datagram{};  // the extra octet shows an oversize datagram
    std::size_t size = 0;
    const IoStatus received = m_socket.TryReceive(datagram.data(), datagram.size(), size);
    outcome = Outcome::Stray;
    if (received == IoStatus::WouldBlock) {
        return DnsQueryStatus::Ok;  // a wake-up without a datagram
    }
    if (received != IoStatus::Ok) {
        return FromIo(received);  // a refused port comes here as ECONNREFUSED
    }
    if (size > kMaxUdpMessage) {
        return DnsQueryStatus::Oversize;
    }
    Bytes bytes(datagram.begin(), datagram.begin() + static_cast<std::ptrdiff_t>(size));
    if (!AnswersQuery(bytes, m_queryBytes)) {
        return DnsQueryStatus::Ok;
    }
    // RFC 1035 4.1.1: TC, the message was cut to fit; it is never taken as the answer.
    outcome = (bytes[2] & 0x02) != 0 ? Outcome::Truncated : Outcome::Accepted;
    if (outcome == Outcome::Accepted) {
        reply = std::move(bytes);
    }
    return DnsQueryStatus::Ok;
}

// RFC 7766 5: the question of a truncated reply asked again over TCP, once, within the query's time.
DnsQueryStatus AskOverTcp(const IpAddress& server, std::uint16_t port, std::string_view query,
                          const DnsQueryLimits& limits, const CancelToken& cancel, Deadline whole,
                          DnsExchange& exchange) {
    DnsTcpStream stream(cancel);
    DnsQueryStatus status =
        stream.Open(server, port, query, Deadline::In(limits.attemptWait).Sooner(whole), whole);
    const Bytes queryBytes = AsBytes(query);
    for (int strays = 0; status == DnsQueryStatus::Ok; ++strays) {
        if (strays >= limits.straysPerAttempt) {
            return DnsQueryStatus::NoReply;
        }
        Bytes message;
        status = stream.Next(message, Deadline::In(limits.attemptWait).Sooner(whole), whole);
        if (status == DnsQueryStatus::Ok && AnswersQuery(message, queryBytes)) {
            exchange.messages.push_back(std::move(message));
            return DnsQueryStatus::Ok;
        }
    }
    exchange.error = stream.Error();
    return status;
}

}  // namespace

DnsExchange ExchangeQuery(const IpAddress& server, std::uint16_t port, std::string_view query,
                          const DnsQueryLimits& limits, const CancelToken& cancel) {
    const auto started = Deadline::Clock::now();
    const Deadline whole = Deadline::In(limits.queryWait);
    DnsExchange exchange;
    UdpExchange udp(query, limits, cancel, whole);
    Bytes reply;
    exchange.status = udp.Run(server, port, reply);
    exchange.error = udp.Error();
    if (exchange.status == DnsQueryStatus::Ok && udp.Truncated()) {
        exchange.truncated = true;
        exchange.error = 0;
        exchange.status = AskOverTcp(server, port, query, limits, cancel, whole, exchange);
    } else if (exchange.status == DnsQueryStatus::Ok) {
        exchange.messages.push_back(std::move(reply));
    }
    exchange.waited = Since(started);
    return exchange;
}

}  // namespace lp
