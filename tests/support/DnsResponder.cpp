#include "support/DnsResponder.h"

#include <utility>

namespace lp::test {
namespace {

// The reply with its ID made relative to the query's (see DnsResponderStep).
std::string Answering(const std::string& query, std::string reply) {
    if (query.size() >= 2 && reply.size() >= 2) {
        const auto byte = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)); };
        const unsigned queryId = byte(query[0]) << 8 | byte(query[1]);
        const unsigned builtId = byte(reply[0]) << 8 | byte(reply[1]);
        const unsigned id = (queryId + builtId - 1) & 0xFFFF;
        reply[0] = static_cast<char>(id >> 8);
        reply[1] = static_cast<char>(id & 0xFF);
    }
    return reply;
}

std::vector<std::vector<std::string>> Datagrams(const std::vector<DnsResponderStep>& steps) {
    std::vector<std::vector<std::string>> replies;
    for (const DnsResponderStep& step : steps) {
        std::vector<std::string>& datagrams = replies.emplace_back();
        for (const DnsBytes& reply : step.replies) {
            datagrams.push_back(AsString(reply));
        }
    }
    return replies;
}

}  // namespace

DnsResponder::DnsResponder(std::string address, const std::vector<DnsResponderStep>& steps,
                           std::uint16_t port)
    : m_udp(std::move(address), port, Datagrams(steps), Answering) {}

std::vector<DnsBytes> DnsResponder::Queries() const {
    std::vector<DnsBytes> queries;
    for (const UdpResponder::Datagram& datagram : m_udp.Received()) {
        queries.emplace_back(datagram.bytes.begin(), datagram.bytes.end());
    }
    return queries;
}

}  // namespace lp::test
