#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "dns/DnsConfig.h"
#include "dns/DnsRecordData.h"
#include "dns/DnsResolver.h"
#include "tools/emailverify/engine/LookupCache.h"

namespace lp::emailverify {

// What earlier runs of a page found, kept between its runs.
struct LookupCaches {
    LookupCache<std::vector<DnsMx>> mx;
    LookupCache<std::vector<IpAddress>> hosts;  // A and AAAA answers, each under a key of its own
};

// The DNS side of a check: the user's name server is asked first and, when it cannot be reached or says
// it cannot answer (SERVFAIL, NOTIMP, REFUSED), the machine's configured servers in order.
class MailDns final {
public:
    MailDns(const Target& nameServer, const DnsPaths& paths, LookupCaches& caches, const CancelToken& cancel);

    // The MX records of a domain in reply order, asked afresh; nullopt when no server answered.
    std::optional<std::vector<DnsMx>> QueryMx(const std::string& domain);
    // The same through the cache; an empty list when no server answered.
    std::vector<DnsMx> CachedMx(const std::string& domain);
    // The addresses of a mail host of the families family allows, in its order (IPv4 first unless IPv6 is
    // preferred): an address as it stands, else what the cache keeps, else the hosts file's lines, else A
    // and AAAA queries. Empty when none is found.
    std::vector<IpAddress> HostAddresses(const std::string& host, FamilyPreference family);
    // The configured server that gave the last answer in place of the user's name server; empty when the
    // user's server gave it.
    const std::string& StandIn() const { return m_standIn; }

private:
    bool Ask(const std::string& name, std::uint16_t type);
    std::string Key(const std::string& name) const;
    std::string Key(const std::string& name, IpAddress::Family family) const;
    std::vector<IpAddress> QueryAddresses(const std::string& host, IpAddress::Family family);

    CDnsResolver m_resolver;
    std::string m_serverText;
    bool m_haveServer = false;
    std::string m_serverAddress;  // the user's server as an address, when it could be found
    std::string m_standIn;
    std::string m_hostsPath;
    LookupCaches& m_caches;
    const CancelToken& m_cancel;
};

}  // namespace lp::emailverify
