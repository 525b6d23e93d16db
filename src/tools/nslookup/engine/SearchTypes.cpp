#include "tools/nslookup/engine/SearchTypes.h"

#include <array>
#include <charconv>

#include "core/Text.h"
#include "dns/DnsTypes.h"

namespace lp::nslookup {
namespace {

constexpr std::array<SearchType, kSearchTypeCount> kTypes{{
    {"Winsock GetHostByX function", 0},
    {"A - Host Address", kDnsA},
    {"NS - Name Server", kDnsNs},
    {"MD - Mail Destination ( Obsolete )", kDnsMd},
    {"MF - Mail Forwarder ( Obsolete )", kDnsMf},
    {"CNAME - Canonical Name", kDnsCname},
    {"SOA - Start of Zone Authority", kDnsSoa},
    {"MB - Mailbox Domain Name (EXPERIMENTAL)", kDnsMb},
    {"MG - Mail Group Member (EXPERIMENTAL)", kDnsMg},
    {"MR - Mail Rename Domain Name (EXPERIMENTAL)", kDnsMr},
    {"NULL - Null RR (EXPERIMENTAL)", kDnsNull},
    {"WKS - Well Known Service Description", kDnsWks},
    {"PTR - Domain Name Pointer", kDnsPtr},
    {"HINFO - Host Information", kDnsHinfo},
    {"MINFO - Mailbox or Mail List Information", kDnsMinfo},
    {"MX - Mail Exchange", kDnsMx},
    {"TXT - Text Strings", kDnsTxt},
    {"AXFR - A request for a transfer of an entire zone", kDnsAxfr},
    {"MAILB - Mailbox-related records (MB, MG or MR)", kDnsMailb},
    {"MAILA - Mail Agent RRs (Obsolete - see MX)", kDnsMaila},
    {"ALL - All Records", kDnsAll},
    // Appended after the classic list, so that a stored "SearchType" index keeps its meaning.
    {"AAAA - IPv6 Host Address", kDnsAaaa},
    {"SRV - Service Location", kDnsSrv},
    {"NAPTR - Naming Authority Pointer", kDnsNaptr},
    {"DS - Delegation Signer", kDnsDs},
    {"SSHFP - SSH Key Fingerprint", kDnsSshfp},
    {"RRSIG - DNSSEC Signature", kDnsRrsig},
    {"NSEC - Next Secure Record", kDnsNsec},
    {"DNSKEY - DNSSEC Public Key", kDnsDnskey},
    {"TLSA - TLS Certificate Association", kDnsTlsa},
    {"SVCB - Service Binding", kDnsSvcb},
    {"HTTPS - HTTPS Service Binding", kDnsHttps},
    {"CAA - Certification Authority Authorization", kDnsCaa},
}};

}  // namespace

const SearchType* SearchTypeAt(int index) {
    return index >= 0 && index < kSearchTypeCount ? &kTypes[static_cast<std::size_t>(index)] : nullptr;
}

std::optional<int> FindSearchType(std::string_view text) {
    int index = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error == std::errc() && end == text.data() + text.size()) {
        return SearchTypeAt(index) != nullptr ? std::optional(index) : std::nullopt;
    }
    for (int i = 1; i < kSearchTypeCount; ++i) {
        if (EqualsNoCase(text, TypeName(kTypes[static_cast<std::size_t>(i)].qtype))) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace lp::nslookup
