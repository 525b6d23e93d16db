#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/IpAddress.h"
#include "dns/DnsMessage.h"

namespace lp {

// Readers of the record types that locate and describe services. Like the classic readers they read only
// inside RDLENGTH, fail when a field does not fit or octets are left over, and keep strings as sent.

struct DnsSrv {  // RFC 2782
    std::uint16_t priority = 0;
    std::uint16_t weight = 0;
    std::uint16_t port = 0;
    std::string target;
};

struct DnsNaptr {  // RFC 3403 4.1
    std::uint16_t order = 0;
    std::uint16_t preference = 0;
    std::string flags;
    std::string services;
    std::string regexp;
    std::string replacement;
};

struct DnsSshfp {  // RFC 4255 3.1
    std::uint8_t algorithm = 0;
    std::uint8_t fingerprintType = 0;
    std::string fingerprint;
};

struct DnsTlsa {  // RFC 6698 2.1
    std::uint8_t usage = 0;
    std::uint8_t selector = 0;
    std::uint8_t matchingType = 0;
    std::string data;
};

struct DnsSvcParam {
    std::uint16_t key = 0;
    std::string value;  // the wire octets of the value
};

struct DnsSvcb {  // RFC 9460 2.2, for SVCB and HTTPS alike
    std::uint16_t priority = 0;
    std::string target;
    std::vector<DnsSvcParam> params;
};

struct DnsCaa {  // RFC 8659 4.1
    std::uint8_t flags = 0;
    std::string tag;
    std::string value;
};

std::optional<IpAddress> ReadIpv6(const DnsMessage& message, const DnsRecord& record);
// The address of an A or an AAAA record, of its family.
std::optional<IpAddress> ReadHostAddress(const DnsMessage& message, const DnsRecord& record);
std::optional<DnsSrv> ReadSrv(const DnsMessage& message, const DnsRecord& record);
std::optional<DnsNaptr> ReadNaptr(const DnsMessage& message, const DnsRecord& record);
std::optional<DnsSshfp> ReadSshfp(const DnsMessage& message, const DnsRecord& record);
std::optional<DnsTlsa> ReadTlsa(const DnsMessage& message, const DnsRecord& record);
// Fails also when the keys are not in increasing order, as RFC 9460 2.2 requires of a client.
std::optional<DnsSvcb> ReadSvcb(const DnsMessage& message, const DnsRecord& record);
std::optional<DnsCaa> ReadCaa(const DnsMessage& message, const DnsRecord& record);

}  // namespace lp
