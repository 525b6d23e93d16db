#include "dns/DnsTypes.h"

#include <array>
#include <cstdio>
#include <utility>

namespace lp {
namespace {

const char* ModernName(std::uint16_t type) {
    static constexpr std::pair<std::uint16_t, const char*> kNames[] = {
        {kDnsAaaa, "AAAA"},   {kDnsSrv, "SRV"},     {kDnsNaptr, "NAPTR"}, {kDnsDs, "DS"},
        {kDnsSshfp, "SSHFP"}, {kDnsRrsig, "RRSIG"}, {kDnsNsec, "NSEC"},   {kDnsDnskey, "DNSKEY"},
        {kDnsTlsa, "TLSA"},   {kDnsSvcb, "SVCB"},   {kDnsHttps, "HTTPS"}, {kDnsCaa, "CAA"},
    };
    for (const auto& [number, name] : kNames) {
        if (number == type) {
            return name;
        }
    }
    return "UNKNOWN";
}

}  // namespace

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
            return ModernName(type);
    }
}

std::string TypeMnemonic(std::uint16_t type) {
    const std::string name = type == 0 ? "UNKNOWN" : TypeName(type);
    return name != "UNKNOWN" ? name : "TYPE" + std::to_string(type);
}

std::string ReverseName(Ipv4 address) {
    char text[40];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u.IN-ADDR.ARPA.", address & 0xFFu, address >> 8 & 0xFFu,
                  address >> 16 & 0xFFu, address >> 24);
    return text;
}

std::string ReverseName(const IpAddress& address) {
    if (address.GetFamily() == IpAddress::Family::V4) {
        return ReverseName(address.V4());
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name;
    for (auto octet = address.Bytes().rbegin(); octet != address.Bytes().rend(); ++octet) {
        name += kHex[*octet & 0xF];
        name += '.';
        name += kHex[*octet >> 4];
        name += '.';
    }
    return name + "IP6.ARPA.";
}

}  // namespace lp
