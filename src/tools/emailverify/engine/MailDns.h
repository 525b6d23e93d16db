#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/CancelToken.h"
#include "core/IpAddress.h"
#include "core/Ipv4.h"
#include "dns/DnsConfig.h"
#include "dns/DnsRecordData.h"
#include "dns/DnsResolver.h"
#include "tools/emailverify/engine/LookupCache.h"

namespace lp::emailverify {

// What earlier runs of a page found, kept between its runs.
struct LookupCaches {
    LookupCache<std::vector<DnsMx>> mx;
    LookupCache<std::vector<Ipv4>> hosts;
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
    // The IPv4 addresses of a mail host: a dotted address as it stands, else the hosts file, else an A
    // query (through the cache). Empty when none is found.
    std::vector<Ipv4> HostAddresses(const std::string& host);

private:
    bool Ask(const std::string& name, std::uint16_t type);
    std::string Key(const std::string& name) const;

    CDnsResolver m_resolver;
    std::string m_serverText;
    bool m_haveServer = false;
    std::string m_hostsPath;
    LookupCaches& m_caches;
    const CancelToken& m_cancel;
};

}  // namespace lp::emailverify
