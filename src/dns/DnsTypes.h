#pragma once

#include <cstdint>
#include <string>

#include "core/IpAddress.h"
#include "core/Ipv4.h"

namespace lp {

// RFC 1035 3.2.2 and 3.2.3: the classic record types and query types; then the types in use today, each
// from the RFC named beside it.
enum DnsType : std::uint16_t {
    kDnsA = 1,
    kDnsNs = 2,
    kDnsMd = 3,
    kDnsMf = 4,
    kDnsCname = 5,
    kDnsSoa = 6,
    kDnsMb = 7,
    kDnsMg = 8,
    kDnsMr = 9,
    kDnsNull = 10,
    kDnsWks = 11,
    kDnsPtr = 12,
    kDnsHinfo = 13,
    kDnsMinfo = 14,
    kDnsMx = 15,
    kDnsTxt = 16,
    kDnsAaaa = 28,    // RFC 3596
    kDnsSrv = 33,     // RFC 2782
    kDnsNaptr = 35,   // RFC 3403
    kDnsDs = 43,      // RFC 4034
    kDnsSshfp = 44,   // RFC 4255
    kDnsRrsig = 46,   // RFC 4034
    kDnsNsec = 47,    // RFC 4034
    kDnsDnskey = 48,  // RFC 4034
    kDnsTlsa = 52,    // RFC 6698
    kDnsSvcb = 64,    // RFC 9460
    kDnsHttps = 65,   // RFC 9460
    kDnsCaa = 257,    // RFC 8659
    kDnsAxfr = 252,
    kDnsMailb = 253,
    kDnsMaila = 254,
    kDnsAll = 255,
};

inline constexpr std::uint16_t kDnsClassIn = 1;
inline constexpr std::uint16_t kDnsPort = 53;

// Sections as the readers number them.
enum DnsSection : int {
    kDnsQuestion = 1,
    kDnsAnswer = 2,
    kDnsAuthority = 3,
    kDnsAdditional = 4,
};

// "A", "NS", ... "ALL", "AAAA", ... "CAA"; "UNKNOWN" for any other number.
const char* TypeName(std::uint16_t type);
// A type inside record data: its name, or "TYPE" and the number for one without a name (RFC 3597 5).
std::string TypeMnemonic(std::uint16_t type);
// d.c.b.a.IN-ADDR.ARPA. for a.b.c.d
std::string ReverseName(Ipv4 address);
// The IN-ADDR.ARPA. name of an IPv4 address, or the IP6.ARPA. name of an IPv6 one (RFC 3596 2.5: one label
// per nibble, the last nibble first).
std::string ReverseName(const IpAddress& address);

}  // namespace lp
