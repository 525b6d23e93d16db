#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Ipv4.h"
#include "dns/DnsMessage.h"
#include "dns/DnsSecData.h"
#include "dns/DnsServiceData.h"

namespace lp {

// RFC 1035 3.3: the data of the classic record types (the newer ones are in DnsServiceData.h and
// DnsSecData.h). Each reader reads only inside the record's RDLENGTH octets (names may still point back into
// the message) and fails when a field does not fit. Strings are the octets as sent: whoever shows them makes
// them safe.

struct DnsSoa {
    std::string primary;
    std::string mailbox;
    std::uint32_t serial = 0;
    std::uint32_t refresh = 0;
    std::uint32_t retry = 0;
    std::uint32_t expire = 0;
    std::uint32_t minimum = 0;
};

struct DnsMx {
    std::uint16_t preference = 0;
    std::string exchange;
};

struct DnsHinfo {
    std::string cpu;
    std::string os;
};

struct DnsMinfo {
    std::string responsible;
    std::string errors;
};

struct DnsWks {
    Ipv4 address = 0;
    std::uint8_t protocol = 0;
    std::string bitmap;  // the octets after the address and the protocol
};

std::optional<Ipv4> ReadIpv4(const DnsMessage& message, const DnsRecord& record);
// A: the address in dotted form.
std::optional<std::string> ReadAddress(const DnsMessage& message, const DnsRecord& record);
// NS, MD, MF, CNAME, MB, MG, MR, PTR.
std::optional<std::string> ReadName(const DnsMessage& message, const DnsRecord& record);
std::optional<DnsSoa> ReadSoa(const DnsMessage& message, const DnsRecord& record);
std::optional<DnsMx> ReadMx(const DnsMessage& message, const DnsRecord& record);
std::optional<DnsHinfo> ReadHinfo(const DnsMessage& message, const DnsRecord& record);
std::optional<DnsMinfo> ReadMinfo(const DnsMessage& message, const DnsRecord& record);
// Every character-string of the record, joined without a separator.
std::optional<std::string> ReadTxt(const DnsMessage& message, const DnsRecord& record);
// The record data as text, up to its first zero octet.
std::optional<std::string> ReadNull(const DnsMessage& message, const DnsRecord& record);
std::optional<DnsWks> ReadWks(const DnsMessage& message, const DnsRecord& record);

}  // namespace lp
