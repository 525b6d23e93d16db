#include "dns/DnsResolver.h"

#include <array>
#include <random>
#include <utility>

#include "core/HostLookup.h"
#include "core/Ipv4.h"
#include "dns/DnsQuery.h"
#include "dns/DnsRecordData.h"
#include "dns/DnsServiceData.h"
#include "dns/DnsTypes.h"

namespace lp {
namespace {

// The whole generator state from the system's entropy source, not one 32-bit seed.
std::mt19937 SeededGenerator() {
    std::random_device entropy;
    std::array<std::uint32_t, std::mt19937::state_size> words{};
    for (std::uint32_t& word : words) {
        word = entropy();
    }
    std::seed_seq seed(words.begin(), words.end());
    return std::mt19937(seed);
}

}  // namespace

CDnsResolver::CDnsResolver(DnsPaths paths)
    : m_paths(std::move(paths)), m_servers(DiscoverServers(m_paths)), m_queryIds(SeededGenerator()) {
    // The configured servers are addresses (DiscoverServers keeps no other), read once here.
    for (const std::string& server : m_servers) {
        if (const auto address = IpAddress::ParseAny(server)) {
            m_serverAddresses.push_back(*address);
        }
    }
    if (!m_serverAddresses.empty()) {
        m_serverAddress = m_serverAddresses.front();
        m_server = m_serverAddress->ToString();
    }
}

bool CDnsResolver::SetServer(const std::string& server, const CancelToken& cancel) {
    return SetServer(Target::From(server), cancel);
}

bool CDnsResolver::SetServer(const Target& server, const CancelToken& cancel, FamilyPreference preference) {
    const IpLookup found = LookupAddress(server, preference, cancel);
    if (found.status != LookupStatus::Ok) {
        return false;
    }
    m_serverAddress = found.address;
    m_server = m_serverAddress->ToString();
    return true;
}

bool CDnsResolver::Query(const std::string& name, std::uint16_t type, const CancelToken& cancel) {
    return Query(Target::From(name), type, cancel);
}

bool CDnsResolver::Query(const Target& name, std::uint16_t type, const CancelToken& cancel) {
    return QueryServer(m_serverAddress, name, type, cancel);
}

bool CDnsResolver::QueryConfigured(const std::string& name, std::uint16_t type, const CancelToken& cancel) {
    const Target target = Target::From(name);
    if (m_serverAddresses.empty()) {
        return Query(target, type, cancel);
    }
    for (const IpAddress& server : m_serverAddresses) {
        if (cancel.IsCancelled()) {
            m_lastStatus = DnsQueryStatus::Cancelled;
            return false;
        }
        if (QueryServer(server, target, type, cancel)) {
            return true;
        }
    }
    return false;
}

bool CDnsResolver::QueryServer(const std::optional<IpAddress>& server, const Target& name, std::uint16_t type,
                               const CancelToken& cancel) {
    m_replies.clear();
    m_replyServer = server;
    m_exchange = DnsExchange();
    const auto query = BuildQuery(name, type, m_recursionDesired, NextQueryId());
    if (!query) {
        m_lastStatus = DnsQueryStatus::BadName;
        return false;
    }
    if (!server) {
        m_lastStatus = cancel.IsCancelled() ? DnsQueryStatus::Cancelled : DnsQueryStatus::NoServer;
        return false;
    }
    // RFC 5936 4.2: a zone transfer goes over TCP.
    m_exchange = type == kDnsAxfr ? TransferZone(*server, kDnsPort, *query, m_limits, cancel)
                                  : ExchangeQuery(*server, kDnsPort, *query, m_limits, cancel);
    m_lastStatus = m_exchange.status;
    for (std::vector<std::uint8_t>& bytes : m_exchange.messages) {
        if (auto message = DnsMessage::FromBytes(std::move(bytes))) {
            m_replies.push_back(std::move(*message));
        }
    }
    m_exchange.messages.clear();
    if (m_lastStatus != DnsQueryStatus::Ok) {
        // What a transfer brought before it ended is kept to be shown; a failed query leaves no reply.
        if (type != kDnsAxfr) {
            m_replies.clear();
        }
        return false;
    }
    return !m_replies.empty();
}

std::uint16_t CDnsResolver::NextQueryId() {
    return std::uniform_int_distribution<std::uint16_t>(0, 0xFFFF)(m_queryIds);
}

std::optional<DnsRecord> CDnsResolver::GetRecord(int section, unsigned index) const {
    if (m_replies.empty()) {
        return std::nullopt;
    }
    return m_replies.front().GetRecord(section, index);
}

std::optional<HostEntry> CDnsResolver::GetHostByName(const std::string& name, const CancelToken& cancel) {
    // As the system's own lookup: the hosts file before DNS, and IPv6 only for a name with no IPv4 address.
    if (const auto hostsText = ReadConfigFile(m_paths.hosts)) {
        for (const IpAddress::Family family : {IpAddress::Family::V4, IpAddress::Family::V6}) {
            if (auto entry = FindInHosts(*hostsText, name, family)) {
                return entry;
            }
        }
    }
    // The RCODE is not looked at: an error reply carries no answers.
    if (!QueryConfigured(name, kDnsA, cancel)) {
        return std::nullopt;
    }
    std::optional<HostEntry> entry;
    if (Reply()->Count(kDnsAnswer) != 0) {
        entry = CollectAnswers(IpAddress::Family::V4);
        if (!entry->addresses.empty()) {
            return entry;
        }
    }
    if (QueryConfigured(name, kDnsAaaa, cancel) && Reply()->Count(kDnsAnswer) != 0) {
        HostEntry six = CollectAnswers(IpAddress::Family::V6);
        if (!six.addresses.empty() || !entry) {
            return six;
        }
    }
    // A name with neither family's address keeps what its A answer held (its aliases).
    return entry;
}

HostEntry CDnsResolver::CollectAnswers(IpAddress::Family family) const {
    HostEntry entry = HostEntry::Of(family);
    const DnsMessage& reply = *Reply();
    const std::uint16_t type = family == IpAddress::Family::V4 ? kDnsA : kDnsAaaa;
    for (const DnsRecord& record : reply.Records(kDnsAnswer)) {
        if (record.type == kDnsCname) {
            entry.aliases.push_back(record.name);
        } else if (record.type == type) {
            const auto address = ReadHostAddress(reply, record);
            if (!address) {
                continue;
            }
            entry.addresses.push_back(*address);
            if (entry.officialName.empty()) {
                entry.officialName = record.name;
            }
        }
    }
    return entry;
}

}  // namespace lp
