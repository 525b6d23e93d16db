#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "dns/DnsMessage.h"
#include "dns/DnsName.h"
#include "dns/DnsReader.h"

namespace lp {

// Reads the fields of one record's data; nothing past its RDLENGTH octets. The record readers' own tool.
class RdataCursor final {
public:
    RdataCursor(const DnsMessage& message, const DnsRecord& record)
        : m_message(message.Bytes()),
          m_reader(m_message.first(record.rdata + record.rdlength), record.rdata) {}

    bool U8(std::uint8_t& value) { return m_reader.ReadU8(value); }
    bool U16(std::uint16_t& value) { return m_reader.ReadU16(value); }
    bool U32(std::uint32_t& value) { return m_reader.ReadU32(value); }
    bool Bytes(std::size_t count, std::string& out) { return m_reader.ReadBytes(count, out); }
    bool Rest(std::string& out) { return m_reader.ReadBytes(m_reader.Remaining(), out); }
    bool AtEnd() const { return m_reader.Remaining() == 0; }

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
inline bool RdataFits(const DnsMessage& message, const DnsRecord& record) {
    return record.rdata <= message.Bytes().size() && record.rdlength <= message.Bytes().size() - record.rdata;
}

// The value that read fills in from the record's data; nullopt when read fails or the data is not there.
template <typename Result, typename Read>
std::optional<Result> ReadWith(const DnsMessage& message, const DnsRecord& record, Read read) {
    if (!RdataFits(message, record)) {
        return std::nullopt;
    }
    RdataCursor cursor(message, record);
    Result result{};
    if (!read(cursor, result)) {
        return std::nullopt;
    }
    return result;
}

}  // namespace lp
