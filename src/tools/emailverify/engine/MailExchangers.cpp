#include "tools/emailverify/engine/MailExchangers.h"

#include <algorithm>
#include <utility>

namespace lp::emailverify {

std::vector<std::string> HostsByPreference(std::vector<DnsMx> records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const DnsMx& a, const DnsMx& b) { return a.preference < b.preference; });
    std::vector<std::string> hosts;
    for (DnsMx& record : records) {
        if (hosts.size() == kMaxMailHosts) {
            break;
        }
        hosts.push_back(std::move(record.exchange));
    }
    return hosts;
}

MailExchangers::MailExchangers(MailDns& dns, std::string domain, std::vector<DnsMx> records,
                               FamilyPreference family)
    : m_dns(dns),
      m_domain(std::move(domain)),
      m_hosts(HostsByPreference(std::move(records))),
      m_family(family) {}

std::optional<MailExchangers::Exchanger> MailExchangers::Take() {
    while (m_nextAddress == m_addresses.size()) {
        if (m_nextHost < m_hosts.size()) {
            m_addresses = m_dns.HostAddresses(m_hosts[m_nextHost++], m_family);
            m_nextAddress = 0;
            continue;
        }
        // The parent domain, while the domain has at least two full stops.
        if (std::count(m_domain.begin(), m_domain.end(), '.') < 2) {
            return std::nullopt;
        }
        m_domain.erase(0, m_domain.find('.') + 1);
        m_hosts = HostsByPreference(m_dns.CachedMx(m_domain));
        m_nextHost = 0;
    }
    const IpAddress& address = m_addresses[m_nextAddress++];
    return Exchanger{m_hosts[m_nextHost - 1], address,
                     address.GetFamily() != m_addresses.front().GetFamily()};
}

}  // namespace lp::emailverify
