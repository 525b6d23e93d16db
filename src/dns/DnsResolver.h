#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "dns/DnsConfig.h"
#include "dns/DnsMessage.h"
#include "dns/DnsTransport.h"
#include "dns/HostsFile.h"

namespace lp {

// The program's own DNS client: one query at a time over UDP to port 53 of the current server (over TCP
// after a truncated reply, and for a zone transfer), and read access to the last accepted reply. Used by one
// worker thread at a time; every wait ends at once when the caller's CancelToken is cancelled.
class CDnsResolver final {
public:
    explicit CDnsResolver(DnsPaths paths = DnsPaths());

    // An address, or a host name looked up with the system resolver (in the family of preference). false
    // (and the current server kept) when it cannot be resolved.
    bool SetServer(const std::string& server, const CancelToken& cancel);
    bool SetServer(const Target& server, const CancelToken& cancel,
                   FamilyPreference preference = FamilyPreference::Any);
    const std::string& CurrentServer() const noexcept { return m_server; }
    const std::vector<std::string>& ConfiguredServers() const noexcept { return m_servers; }

    // One query to the current server; a dotted IPv4 name asks for its IN-ADDR.ARPA name. AXFR is a zone
    // transfer over TCP, true once its closing SOA has come.
    bool Query(const std::string& name, std::uint16_t type, const CancelToken& cancel);
    bool Query(const Target& name, std::uint16_t type, const CancelToken& cancel);
    // The configured servers in order until one answers; the current server when there are none.
    bool QueryConfigured(const std::string& name, std::uint16_t type, const CancelToken& cancel);
    // The hosts file first (an IPv4 line, else an IPv6 one), then an A query to the configured servers,
    // and an AAAA query when the name has no IPv4 address.
    std::optional<HostEntry> GetHostByName(const std::string& name, const CancelToken& cancel);

    // The server whose reply Reply() holds (one of the configured servers after QueryConfigured).
    const std::optional<IpAddress>& ReplyServer() const noexcept { return m_replyServer; }
    // The last accepted reply (the first message of a zone transfer); null after a failed query.
    const DnsMessage* Reply() const noexcept { return m_replies.empty() ? nullptr : &m_replies.front(); }
    // Every message of the last reply: one, or those of a zone transfer, which may have ended early.
    const std::vector<DnsMessage>& Replies() const noexcept { return m_replies; }
    std::optional<DnsRecord> GetRecord(int section, unsigned index) const;
    // The outcome of the last exchange, for a caller that wants to say why a query failed.
    DnsQueryStatus LastStatus() const noexcept { return m_lastStatus; }
    // How it went: over TCP after a truncated reply, the socket's error, the time waited.
    const DnsExchange& LastExchange() const noexcept { return m_exchange; }

    void SetLimits(const DnsQueryLimits& limits) { m_limits = limits; }
    const DnsQueryLimits& Limits() const noexcept { return m_limits; }

private:
    bool QueryServer(const std::optional<IpAddress>& server, const Target& name, std::uint16_t type,
                     const CancelToken& cancel);
    HostEntry CollectAnswers(IpAddress::Family family) const;
    std::uint16_t NextQueryId();

    DnsPaths m_paths;
    std::vector<std::string> m_servers;
    std::vector<IpAddress> m_serverAddresses;  // m_servers, read once
    std::string m_server;                      // m_serverAddress as text, "" when there is none
    std::optional<IpAddress> m_serverAddress;
    std::vector<DnsMessage> m_replies;
    std::optional<IpAddress> m_replyServer;
    DnsQueryStatus m_lastStatus = DnsQueryStatus::NoServer;
    DnsExchange m_exchange;  // its messages moved to m_replies
    DnsQueryLimits m_limits;
    bool m_recursionDesired = true;
    // RFC 5452 9.2: an ID an off-path sender cannot guess, drawn afresh for every query.
    std::mt19937 m_queryIds;
};

}  // namespace lp
