#include "dns/DnsRecordData.h"

#include <algorithm>

#include "dns/DnsRdataCursor.h"

namespace lp {

std::optional<Ipv4> ReadIpv4(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<Ipv4>(message, record, [](RdataCursor& c, Ipv4& address) { return c.U32(address); });
}

std::optional<std::string> ReadAddress(const DnsMessage& message, const DnsRecord& record) {
    const auto address = ReadIpv4(message, record);
    if (!address) {
        return std::nullopt;
    }
    return ToDotted(*address);
}

std::optional<std::string> ReadName(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<std::string>(message, record,
                                 [](RdataCursor& c, std::string& name) { return c.Name(name); });
}

std::optional<DnsSoa> ReadSoa(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<DnsSoa>(message, record, [](RdataCursor& c, DnsSoa& soa) {
        return c.Name(soa.primary) && c.Name(soa.mailbox) && c.U32(soa.serial) && c.U32(soa.refresh) &&
               c.U32(soa.retry) && c.U32(soa.expire) && c.U32(soa.minimum);
    });
}

std::optional<DnsMx> ReadMx(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<DnsMx>(message, record, [](RdataCursor& c, DnsMx& mx) {
        return c.U16(mx.preference) && c.Name(mx.exchange);
    });
}

std::optional<DnsHinfo> ReadHinfo(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<DnsHinfo>(message, record, [](RdataCursor& c, DnsHinfo& hinfo) {
        return c.CharString(hinfo.cpu) && c.CharString(hinfo.os);
    });
}

std::optional<DnsMinfo> ReadMinfo(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<DnsMinfo>(message, record, [](RdataCursor& c, DnsMinfo& minfo) {
        return c.Name(minfo.responsible) && c.Name(minfo.errors);
    });
}

std::optional<std::string> ReadTxt(const DnsMessage& message, const DnsRecord& record) {
    // RFC 1035 3.3.14: one or more character-strings. SPF (RFC 7208 3.3) and DKIM (RFC 6376 3.6.2.2) join
    // them without a separator, which is how a record split at 255 octets reads whole again.
    return ReadWith<std::string>(message, record, [](RdataCursor& c, std::string& text) {
        std::string piece;
        do {
            if (!c.CharString(piece)) {
                return false;
            }
            text += piece;
        } while (!c.AtEnd());
        return true;
    });
}

std::optional<std::string> ReadNull(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<std::string>(message, record, [](RdataCursor& c, std::string& text) {
        const bool read = c.Rest(text);
        text.resize(std::min(text.size(), text.find('\0')));
        return read;
    });
}

std::optional<DnsWks> ReadWks(const DnsMessage& message, const DnsRecord& record) {
    // RFC 1035 3.4.2: a 32-bit address and an 8-bit protocol before the bit map.
    return ReadWith<DnsWks>(message, record, [](RdataCursor& c, DnsWks& wks) {
        return c.U32(wks.address) && c.U8(wks.protocol) && c.Rest(wks.bitmap);
    });
}

}  // namespace lp
