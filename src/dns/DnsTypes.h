#pragma once

#include <cstdint>
#include <string>

#include "core/Ipv4.h"

namespace lp {

// RFC 1035 3.2.2 and 3.2.3: the classic record types and query types.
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

// "A", "NS", ... "ALL"; "UNKNOWN" for any other number.
const char* TypeName(std::uint16_t type);
// d.c.b.a.IN-ADDR.ARPA. for a.b.c.d
std::string ReverseName(Ipv4 address);

}  // namespace lp
