#include "dns/DnsRecordData.h"

#include <algorithm>

#include "dns/DnsName.h"
#include "dns/DnsReader.h"

namespace lp {
namespace {

// Reads the fields of one record's data; nothing past its RDLENGTH octets.
class RdataCursor final {
public:
    RdataCursor(const DnsMessage& message, const DnsRecord& record)
        : m_message(message.Bytes()),
          m_reader(m_message.first(record.rdata + record.rdlength), record.rdata) {}

    bool U8(std::uint8_t& value) { return m_reader.ReadU8(value); }
    bool U16(std::uint16_t& value) { return m_reader.ReadU16(value); }
    bool U32(std::uint32_t& value) { return m_reader.ReadU32(value); }
    bool Rest(std::string& out) { return m_reader.ReadBytes(m_reader.Remaining(), out); }

    bool Name(std::string& out) {
        auto name = ExpandName(m_message, m_reader.Offset());
        if (!name || !m_reader.Skip(name->length)) {
            return false;
        }
        out = std::move(name->text);
        return true;
    }

    // RFC 1035 3.3: one length octet, then that many octets.
    bool CharString(std::string& out) {
        std::uint8_t length = 0;
        return m_reader.ReadU8(length) && m_reader.ReadBytes(length, out);
    }

private:
    std::span<const std::uint8_t> m_message;
    DnsReader m_reader;
};

// GetRecord guarantees the data lies inside the message; a record made up by a caller may not.
bool Fits(const DnsMessage& message, const DnsRecord& record) {
    return record.rdata <= message.Bytes().size() && record.rdlength <= message.Bytes().size() - record.rdata;
}

template <typename Result, typename Read>
std::optional<Result> ReadWith(const DnsMessage& message, const DnsRecord& record, Read read) {
    if (!Fits(message, record)) {
        return std::nullopt;
    }
    RdataCursor cursor(message, record);
    Result result{};
    if (!read(cursor, result)) {
        return std::nullopt;
    }
    return result;
}

}  // namespace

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
    return ReadWith<std::string>(message, record,
                                 [](RdataCursor& c, std::string& text) { return c.CharString(text); });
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
