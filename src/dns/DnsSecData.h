#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dns/DnsMessage.h"

namespace lp {

// Readers of the DNSSEC record types of RFC 4034. They read only inside RDLENGTH and fail when a field
// does not fit.

struct DnsDs {  // RFC 4034 5.1
    std::uint16_t keyTag = 0;
    std::uint8_t algorithm = 0;
    std::uint8_t digestType = 0;
    std::string digest;
};

struct DnsRrsig {  // RFC 4034 3.1; the signature itself is not kept
    std::uint16_t typeCovered = 0;
    std::uint8_t algorithm = 0;
    std::uint8_t labels = 0;
    std::uint32_t originalTtl = 0;
    std::uint32_t expiration = 0;  // seconds since 1970, as sent
    std::uint32_t inception = 0;
    std::uint16_t keyTag = 0;
    std::string signer;
};

struct DnsNsec {  // RFC 4034 4.1
    std::string next;
    std::vector<std::uint16_t> types;  // in increasing order
};

struct DnsDnskey {  // RFC 4034 2.1
    std::uint16_t flags = 0;
    std::uint8_t protocol = 0;
    std::uint8_t algorithm = 0;
    std::uint16_t keyTag = 0;
    std::string key;
};

std::optional<DnsDs> ReadDs(const DnsMessage& message, const DnsRecord& record);
std::optional<DnsRrsig> ReadRrsig(const DnsMessage& message, const DnsRecord& record);
// Fails on a type bit map that breaks RFC 4034 4.1.2 (windows out of order, a length of 0 or over 32).
std::optional<DnsNsec> ReadNsec(const DnsMessage& message, const DnsRecord& record);
std::optional<DnsDnskey> ReadDnskey(const DnsMessage& message, const DnsRecord& record);

// RFC 4034 Appendix B: the key tag of a DNSKEY's whole record data.
std::uint16_t KeyTag(std::span<const std::uint8_t> rdata);

}  // namespace lp
