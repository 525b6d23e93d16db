#include "tools/emailverify/engine/MailDns.h"

#include <algorithm>
#include <chrono>

#include "dns/DnsServiceData.h"
#include "dns/DnsTypes.h"
#include "dns/HostsFile.h"

namespace lp::emailverify {
namespace {

// RFC 1035 4.1.1 RCODEs after which another server may still answer.
constexpr unsigned kServerFailure = 2;
constexpr unsigned kNotImplemented = 4;
constexpr unsigned kRefused = 5;

bool IsAnAnswer(const DnsMessage* reply) {
    if (reply == nullptr) {
        return false;
    }
    const unsigned rcode = reply->Rcode();
    return rcode != kServerFailure && rcode != kNotImplemented && rcode != kRefused;
}

// The smallest TTL of the records used, so that a cached answer is not kept past what its zone allows.
std::chrono::seconds Lifetime(std::optional<std::uint32_t> ttl) {
    return ttl ? std::chrono::seconds(*ttl) : LookupCache<int>::kMaxLifetime;
}

// The data of the answer records of one type, read with read, and the smallest TTL among them.
template <typename Read>
auto ReadAnswers(const DnsMessage& reply, std::uint16_t type, Read read, std::optional<std::uint32_t>& ttl) {
    std::vector<typename decltype(read(reply, DnsRecord()))::value_type> found;
    for (unsigned i = 0; i < reply.Count(kDnsAnswer); ++i) {
        const auto record = reply.GetRecord(kDnsAnswer, i);
        if (!record) {
            break;
        }
        if (record->type != type) {
            continue;
        }
        if (auto data = read(reply, *record)) {
            found.push_back(std::move(*data));
            ttl = ttl ? std::min(*ttl, record->ttl) : record->ttl;
        }
    }
    return found;
}

}  // namespace

MailDns::MailDns(const Target& nameServer, const DnsPaths& paths, LookupCaches& caches,
                 const CancelToken& cancel)
    : m_resolver(paths),
      m_serverText(nameServer.text),
      m_hostsPath(paths.hosts),
      m_caches(caches),
      m_cancel(cancel) {
    m_haveServer = !nameServer.text.empty() && m_resolver.SetServer(nameServer, cancel);
    if (m_haveServer) {
        m_serverAddress = m_resolver.CurrentServer();
    }
}

bool MailDns::Ask(const std::string& name, std::uint16_t type) {
    if (m_haveServer) {
        if (m_resolver.Query(name, type, m_cancel) && IsAnAnswer(m_resolver.Reply())) {
            m_standIn.clear();
            return true;
        }
        // A server that did not answer at all is not waited for again in this run.
        m_haveServer = m_resolver.Reply() != nullptr;
    }
    if (m_cancel.IsCancelled() || m_resolver.ConfiguredServers().empty() ||
        !m_resolver.QueryConfigured(name, type, m_cancel)) {
        return false;
    }
    const std::string answered =
        m_resolver.ReplyServer() ? m_resolver.ReplyServer()->ToString() : std::string();
    m_standIn = answered == m_serverAddress ? std::string() : answered;
    return true;
}

// Answers depend on the server asked, so the user's server is part of the key.
std::string MailDns::Key(const std::string& name) const {
    return m_serverText + " " + name;
}

std::string MailDns::Key(const std::string& name, IpAddress::Family family) const {
    return family == IpAddress::Family::V4 ? Key(name) : Key(name) + " AAAA";
}

std::optional<std::vector<DnsMx>> MailDns::QueryMx(const std::string& domain) {
    if (!Ask(domain, kDnsMx)) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> ttl;
    std::vector<DnsMx> found = ReadAnswers(*m_resolver.Reply(), kDnsMx, &ReadMx, ttl);
    if (!found.empty()) {
        m_caches.mx.Add(Key(domain), found, LookupCache<int>::Clock::now(), Lifetime(ttl));
    }
    return found;
}

std::vector<DnsMx> MailDns::CachedMx(const std::string& domain) {
    if (auto cached = m_caches.mx.Find(Key(domain), LookupCache<int>::Clock::now())) {
        return std::move(*cached);
    }
    return QueryMx(domain).value_or(std::vector<DnsMx>());
}

std::vector<IpAddress> MailDns::HostAddresses(const std::string& host, FamilyPreference family) {
    // An exchange name written as an address (RFC 5321 5.1 does not allow it, yet it is met), no zone.
    if (auto address =
            host.find(':') == std::string::npos ? IpAddress::Parse(host) : IpAddress::ParseV6(host)) {
        return FamilyAllowed(family, address->GetFamily()) ? std::vector{*address} : std::vector<IpAddress>();
    }
    if (host.empty()) {
        return {};  // RFC 7505: the null MX names no host
    }
    const std::vector<IpAddress::Family> families = FamiliesInOrder(family);
    std::vector<IpAddress> found;
    const auto now = LookupCache<int>::Clock::now();
    for (const IpAddress::Family each : families) {
        if (auto cached = m_caches.hosts.Find(Key(host, each), now)) {
            found.insert(found.end(), cached->begin(), cached->end());
        }
    }
    if (!found.empty()) {
        return found;
    }
    // The hosts file stands for the host's whole entry, as in the system's own lookup.
    if (const auto hostsText = ReadConfigFile(m_hostsPath)) {
        for (const IpAddress::Family each : families) {
            if (const auto entry = FindInHosts(*hostsText, host, each)) {
                found.insert(found.end(), entry->addresses.begin(), entry->addresses.end());
            }
        }
    }
    if (!found.empty()) {
        return found;
    }
    for (const IpAddress::Family each : families) {
        if (m_cancel.IsCancelled()) {
            break;
        }
        const std::vector<IpAddress> addresses = QueryAddresses(host, each);
        found.insert(found.end(), addresses.begin(), addresses.end());
    }
    return found;
}

std::vector<IpAddress> MailDns::QueryAddresses(const std::string& host, IpAddress::Family family) {
    const std::uint16_t type = family == IpAddress::Family::V4 ? kDnsA : kDnsAaaa;
    if (!Ask(host, type)) {
        return {};
    }
    std::optional<std::uint32_t> ttl;
    std::vector<IpAddress> addresses = ReadAnswers(*m_resolver.Reply(), type, &ReadHostAddress, ttl);
    if (!addresses.empty()) {
        m_caches.hosts.Add(Key(host, family), addresses, LookupCache<int>::Clock::now(), Lifetime(ttl));
    }
    return addresses;
}

}  // namespace lp::emailverify
