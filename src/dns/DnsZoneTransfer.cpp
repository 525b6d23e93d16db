#include <utility>

#include "dns/DnsMatch.h"
#include "dns/DnsMessage.h"
#include "dns/DnsTcpStream.h"
#include "dns/DnsTransport.h"
#include "dns/DnsTypes.h"

namespace lp {
namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Step { More, Done, Broken };

// RFC 5936 2.2: the answer sections of the transfer begin with the zone's SOA and end with it again.
class ZoneTransfer final {
public:
    ZoneTransfer(std::string_view query, const DnsQueryLimits& limits, const CancelToken& cancel)
        : m_query(query),
          m_queryBytes(query.begin(), query.end()),
          m_limits(limits),
          m_stream(cancel),
          m_whole(Deadline::In(limits.transferWait)) {}

    DnsQueryStatus Run(const IpAddress& server, std::uint16_t port, DnsExchange& exchange);

private:
    Deadline Wait() const { return Deadline::In(m_limits.attemptWait).Sooner(m_whole); }
    Step Take(Bytes message, DnsExchange& exchange) const;

    std::string_view m_query;
    Bytes m_queryBytes;
    const DnsQueryLimits& m_limits;
    DnsTcpStream m_stream;
    Deadline m_whole;
    std::size_t m_octets = 0;
};

DnsQueryStatus ZoneTransfer::Run(const IpAddress& server, std::uint16_t port, DnsExchange& exchange) {
    DnsQueryStatus status = m_stream.Open(server, port, m_query, Wait(), m_whole);
    int strays = 0;
    while (status == DnsQueryStatus::Ok) {
        Bytes message;
        status = m_stream.Next(message, Wait(), m_whole);
        if (status != DnsQueryStatus::Ok) {
            break;
        }
        // Counted by the messages taken, prefixes included, so the limit falls between two messages.
        m_octets += kDnsTcpPrefix + message.size();
        if (m_octets > m_limits.transferOctets) {
            return DnsQueryStatus::TransferTooLarge;
        }
        // RFC 5936 2.2.1: only the first message must repeat the question.
        if (!AnswersQuery(message, m_queryBytes, exchange.messages.empty())) {
            if (++strays >= m_limits.straysPerAttempt) {
                return DnsQueryStatus::NoReply;
            }
            continue;
        }
        switch (Take(std::move(message), exchange)) {
            case Step::Done:
                return DnsQueryStatus::Ok;
            case Step::Broken:
                return DnsQueryStatus::TransferBroken;
            case Step::More:
                break;
        }
    }
    exchange.error = m_stream.Error();
    return status == DnsQueryStatus::BudgetSpent ? DnsQueryStatus::TransferTooLong : status;
}

Step ZoneTransfer::Take(Bytes bytes, DnsExchange& exchange) const {
    const bool first = exchange.messages.empty();
    const auto message = DnsMessage::FromBytes(bytes);
    exchange.messages.push_back(std::move(bytes));
    if (!message) {
        return Step::Broken;
    }
    // An error in the first message is the server's answer (a refusal, most often), shown as any reply is.
    if (message->Rcode() != 0) {
        return first ? Step::Done : Step::Broken;
    }
    const std::vector<DnsRecord> answers = message->Records(kDnsAnswer);
    if (answers.size() != message->Count(kDnsAnswer) || (first && answers.empty())) {
        return Step::Broken;
    }
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const bool opening = first && i == 0;
        if (opening && answers[i].type != kDnsSoa) {
            return Step::Broken;
        }
        if (!opening && answers[i].type == kDnsSoa) {
            return Step::Done;
        }
    }
    return Step::More;
}

}  // namespace

DnsExchange TransferZone(const IpAddress& server, std::uint16_t port, std::string_view query,
                         const DnsQueryLimits& limits, const CancelToken& cancel) {
    const auto started = Deadline::Clock::now();
    DnsExchange exchange;
    ZoneTransfer transfer(query, limits, cancel);
    exchange.status = transfer.Run(server, port, exchange);
    exchange.waited = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline::Clock::now() - started);
    return exchange;
}

}  // namespace lp
