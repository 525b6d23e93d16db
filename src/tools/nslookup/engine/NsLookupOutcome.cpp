#include "tools/nslookup/engine/NsLookupOutcome.h"

#include <cstdio>

#include "core/MessageFormat.h"
#include "core/Socket.h"
#include "dns/DnsTypes.h"

namespace lp::nslookup {
namespace {

constexpr const char* kRetriedOverTcp = " (truncated over UDP, retried over TCP)";
constexpr const char* kTruncatedThen = "Truncated over UDP, retried over TCP: ";

// RFC 1035 4.1.1 and RFC 6895 2.3: the codes a reply carries.
std::string RcodeText(unsigned rcode) {
    switch (rcode) {
        case 1:
            return "Format error (FORMERR)";
        case 2:
            return "Server failure (SERVFAIL)";
        case 3:
            return "Name does not exist (NXDOMAIN)";
        case 4:
            return "Not implemented (NOTIMP)";
        case 5:
            return "Refused (REFUSED)";
        case 9:
            return "Not authoritative for the zone (NOTAUTH)";
        default:
            return FormatMessage("Error reply (RCODE %1!d!)", {std::int64_t{rcode}});
    }
}

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Seconds(std::chrono::milliseconds waited) {
    char text[32];
    const double seconds = static_cast<double>(waited.count()) / 1000.0;
    std::snprintf(text, sizeof text, seconds < 10 ? "%.1f" : "%.0f", seconds);
    return text;
}

// An empty answer: NODATA, or a referral from a server that does not hold the zone (RFC 2308 2.1, 2.2).
std::string EmptyAnswer(const DnsMessage& reply) {
    bool nameServers = false;
    for (const DnsRecord& record : reply.Records(kDnsAuthority)) {
        if (record.type == kDnsSoa) {
            return "No data of that type (NODATA)";
        }
        nameServers = nameServers || record.type == kDnsNs;
    }
    return nameServers && !reply.Aa() ? "No answer: a referral to other name servers"
                                      : "No data of that type (NODATA)";
}

std::string Failure(const DnsExchange& exchange) {
    switch (exchange.status) {
        case DnsQueryStatus::Ok:
            return {};
        case DnsQueryStatus::Cancelled:
            return kStopped;
        case DnsQueryStatus::NoReply:
        case DnsQueryStatus::BudgetSpent:
            return "No answer within " + Seconds(exchange.waited) + " s";
        case DnsQueryStatus::Oversize:
            return "Reply longer than 512 octets over UDP";
        case DnsQueryStatus::SocketError:
            return "Network error: " + ErrorText(exchange.error);
        case DnsQueryStatus::BadName:
            return "Not a name that can be asked for";
        case DnsQueryStatus::NoServer:
            return "No name server";
        case DnsQueryStatus::Closed:
            return "The server closed the connection before the whole reply";
        case DnsQueryStatus::TransferTooLarge:
            return "Zone transfer stopped at its size limit";
        case DnsQueryStatus::TransferTooLong:
            return "Zone transfer stopped at its time limit (" + Seconds(exchange.waited) + " s)";
        case DnsQueryStatus::TransferBroken:
            return "Zone transfer broken off: not a whole zone from its SOA to its SOA";
    }
    return {};
}

std::string Answer(const CDnsResolver& resolver, std::uint16_t qtype) {
    std::size_t records = 0;
    for (const DnsMessage& message : resolver.Replies()) {
        records += message.Count(kDnsAnswer);
    }
    if (qtype == kDnsAxfr) {
        return "Zone transfer: " + Count(records, "record", "records") + " in " +
               Count(resolver.Replies().size(), "message", "messages");
    }
    return "Answer: " + Count(records, "record", "records");
}

}  // namespace

bool HoldsAnswer(const CDnsResolver& resolver) {
    const std::vector<DnsMessage>& replies = resolver.Replies();
    return resolver.LastStatus() == DnsQueryStatus::Ok && !replies.empty() && replies.front().Rcode() == 0 &&
           replies.front().Count(kDnsAnswer) > 0;
}

std::string DescribeQuery(const CDnsResolver& resolver, std::uint16_t qtype) {
    const DnsExchange& exchange = resolver.LastExchange();
    const std::string tcp = exchange.truncated ? kRetriedOverTcp : "";
    if (resolver.LastStatus() != DnsQueryStatus::Ok) {
        const std::string failure = Failure(exchange);
        if (exchange.status == DnsQueryStatus::TransferTooLarge) {
            return failure + " (" + std::to_string(resolver.Limits().transferOctets) + " octets)";
        }
        return exchange.truncated && exchange.status != DnsQueryStatus::Cancelled ? kTruncatedThen + failure
                                                                                  : failure;
    }
    if (resolver.Replies().empty()) {
        return Failure(exchange);
    }
    const DnsMessage& reply = resolver.Replies().front();
    if (reply.Rcode() != 0) {
        return RcodeText(reply.Rcode()) + tcp;
    }
    if (reply.Count(kDnsAnswer) == 0) {
        return EmptyAnswer(reply) + tcp;
    }
    return Answer(resolver, qtype) + tcp;
}

std::string DescribeMissingServer(const std::string& server) {
    return FormatMessage("Name server not found: %1!s!", {server});
}

std::string DescribeHostLookup(std::size_t addresses) {
    return "Host found: " + Count(addresses, "address", "addresses");
}

}  // namespace lp::nslookup
