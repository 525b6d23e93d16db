#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "dns/DnsRecordData.h"
#include "tools/emailverify/engine/MailDns.h"

namespace lp::emailverify {

// At most this many mail hosts of one domain are tried.
inline constexpr std::size_t kMaxMailHosts = 15;

// The mail hosts of a domain, lowest preference first (a stable order among equal ones), at most
// kMaxMailHosts.
std::vector<std::string> HostsByPreference(std::vector<DnsMx> records);

// The addresses to try, one per Take: every address of the first mail host (of the families family
// allows, in its order), then those of the next, and so on. When a domain of at least three labels runs
// out, its parent's mail hosts follow.
class MailExchangers final {
public:
    MailExchangers(MailDns& dns, std::string domain, std::vector<DnsMx> records, FamilyPreference family);

    struct Exchanger {
        std::string host;
        IpAddress address;
        // An address of the host's second family (IPv6 after its IPv4 ones, or the reverse under Prefer
        // IPv6): an attempt on top of the domain's count, so that it takes no other address's turn.
        bool secondFamily = false;
    };
    // nullopt once every domain's hosts are used up.
    std::optional<Exchanger> Take();

private:
    MailDns& m_dns;
    std::string m_domain;
    std::vector<std::string> m_hosts;
    std::size_t m_nextHost = 0;
    FamilyPreference m_family;
    std::vector<IpAddress> m_addresses;
    std::size_t m_nextAddress = 0;
};

}  // namespace lp::emailverify
