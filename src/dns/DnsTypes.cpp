#include "dns/DnsTypes.h"

#include <array>
#include <cstdio>

namespace lp {

const char* TypeName(std::uint16_t type) {
    static constexpr std::array<const char*, 17> kClassic = {
        "UNKNOWN", "A",    "NS",  "MD",  "MF",    "CNAME", "SOA", "MB",  "MG",
        "MR",      "NULL", "WKS", "PTR", "HINFO", "MINFO", "MX",  "TXT",
    };
    if (type < kClassic.size()) {
        return kClassic[type];
    }
    switch (type) {
        case kDnsAxfr:
            return "AXFR";
        case kDnsMailb:
            return "MAILB";
        case kDnsMaila:
            return "MAILA";
        case kDnsAll:
            return "ALL";
        default:
            return "UNKNOWN";
    }
}

std::string ReverseName(Ipv4 address) {
    char text[40];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u.IN-ADDR.ARPA.", address & 0xFFu, address >> 8 & 0xFFu,
                  address >> 16 & 0xFFu, address >> 24);
    return text;
}

}  // namespace lp
