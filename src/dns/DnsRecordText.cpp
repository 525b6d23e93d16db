#include "dns/DnsRecordText.h"

#include <cstdint>

#include "core/Ipv4.h"
#include "core/MessageFormat.h"
#include "dns/DnsModernText.h"
#include "dns/DnsPresentation.h"
#include "dns/DnsRecordData.h"
#include "dns/DnsTypes.h"

namespace lp {
namespace {

const char* NamePattern(std::uint16_t type) {
    switch (type) {
        case kDnsNs:
            return "Authoritative Host: %1!s!";
        case kDnsMd:
            return "Mail Domain: %1!s!  ( Obsolete RR type )";
        case kDnsMf:
            return "Mail Forwarding Domain: %1!s! ( Obsolete RR Type )";
        case kDnsCname:
            return "Conical Name: %1!s!";
        case kDnsMb:
            return "Mailbox Host: %1!s!";
        case kDnsMg:
            return "Mail Group Mailbox: %1!s!";
        case kDnsMr:
            return "Mailbox Name: %1!s!";
        case kDnsPtr:
            return "PTR Domain: %1!s!";
        default:
            return nullptr;
    }
}

std::string SoaText(const DnsMessage& message, const DnsRecord& record) {
    const DnsSoa soa = ReadSoa(message, record).value_or(DnsSoa());
    // RFC 1035 3.3.13: the serial and the intervals are unsigned 32-bit numbers.
    return FormatMessage(
        "Name Server: %1!s!   Mailbox: %2!s!\r\nSerial: %3!d!  Refresh: %4!d!  Retry: %5!d!\r\n"
        "Expire: %6!d!  Minimum: %7!d!",
        {soa.primary, soa.mailbox, std::int64_t{soa.serial}, std::int64_t{soa.refresh},
         std::int64_t{soa.retry}, std::int64_t{soa.expire}, std::int64_t{soa.minimum}});
}

// Each octet as "0x%x "; a line feed after the 1st, 9th, 17th ... octet.
std::string BitmapText(const std::string& bitmap) {
    std::string text;
    for (std::size_t i = 0; i < bitmap.size(); ++i) {
        text += Printf("0x%x ", static_cast<unsigned>(static_cast<std::uint8_t>(bitmap[i])));
        if (i % 8 == 0) {
            text += '\n';
        }
    }
    return text;
}

std::string WksText(const DnsMessage& message, const DnsRecord& record) {
    const auto wks = ReadWks(message, record);
    return FormatMessage("IP Address: %1!s!  Protocol: %2!d!\r\nService Port Bitmap:\r\n%3!s!",
                         {wks ? ToDotted(wks->address) : std::string(), std::int64_t{wks ? wks->protocol : 0},
                          wks ? BitmapText(wks->bitmap) : std::string()});
}

std::string OtherText(const DnsMessage& message, const DnsRecord& record) {
    switch (record.type) {
        case kDnsA:
            return FormatMessage("IP Address: %1!s!", {ReadAddress(message, record).value_or("")});
        case kDnsSoa:
            return SoaText(message, record);
        case kDnsNull:
            return FormatMessage("NULL: %1!s!", {FieldText(ReadNull(message, record).value_or(""))});
        case kDnsWks:
            return WksText(message, record);
        case kDnsHinfo: {
            const DnsHinfo hinfo = ReadHinfo(message, record).value_or(DnsHinfo());
            return "Host Information: CPU=" + FieldText(hinfo.cpu) + ", OS=" + FieldText(hinfo.os);
        }
        case kDnsMinfo: {
            const DnsMinfo minfo = ReadMinfo(message, record).value_or(DnsMinfo());
            return FormatMessage("Mailbox Owner: %1!s!   Error Mailbox: %2!s!",
                                 {minfo.responsible, minfo.errors});
        }
        case kDnsMx: {
            const DnsMx mx = ReadMx(message, record).value_or(DnsMx());
            return FormatMessage("Preference: %1!d!  Exchange Host: %2!s!",
                                 {std::int64_t{mx.preference}, mx.exchange});
        }
        case kDnsTxt:
            return FieldText(ReadTxt(message, record).value_or(""));
        default:
            return ModernRecordText(message, record).value_or("Unknown RDATA");
    }
}

}  // namespace

std::string FormatRecordData(const DnsMessage& message, const DnsRecord& record) {
    if (const char* pattern = NamePattern(record.type)) {
        return FormatMessage(pattern, {ReadName(message, record).value_or("")});
    }
    return OtherText(message, record);
}

}  // namespace lp
