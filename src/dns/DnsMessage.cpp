#include "dns/DnsMessage.h"

#include "dns/DnsName.h"
#include "dns/DnsReader.h"
#include "dns/DnsTypes.h"

namespace lp {
namespace {

// TYPE, CLASS, TTL and RDLENGTH after a record's owner name (RFC 1035 4.1.3).
constexpr std::size_t kRecordFixedSize = 10;
constexpr std::size_t kQuestionFixedSize = 4;

bool SkipName(std::span<const std::uint8_t> message, DnsReader& reader) {
    const auto length = NameLength(message, reader.Offset());
    return length && reader.Skip(*length);
}

bool SkipEntry(std::span<const std::uint8_t> message, DnsReader& reader, int section) {
    if (!SkipName(message, reader)) {
        return false;
    }
    if (section == kDnsQuestion) {
        return reader.Skip(kQuestionFixedSize);
    }
    std::uint16_t rdlength = 0;
    return reader.Skip(kRecordFixedSize - 2) && reader.ReadU16(rdlength) && reader.Skip(rdlength);
}

}  // namespace

std::optional<DnsMessage> DnsMessage::FromBytes(std::vector<std::uint8_t> bytes) {
    if (bytes.size() < kDnsHeaderSize) {
        return std::nullopt;
    }
    return DnsMessage(std::move(bytes));
}

std::uint16_t DnsMessage::Id() const noexcept {
    return static_cast<std::uint16_t>(m_bytes[0] << 8 | m_bytes[1]);
}

unsigned DnsMessage::Count(int section) const noexcept {
    if (section < kDnsQuestion || section > kDnsAdditional) {
        return 0;
    }
    const std::size_t at = 4 + 2 * static_cast<std::size_t>(section - kDnsQuestion);
    return static_cast<unsigned>(m_bytes[at] << 8 | m_bytes[at + 1]);
}

std::optional<DnsRecord> DnsMessage::GetRecord(int section, unsigned index) const {
    if (index >= Count(section)) {
        return std::nullopt;
    }
    DnsReader reader(m_bytes, kDnsHeaderSize);
    if (!SkipTo(section, reader)) {
        return std::nullopt;
    }
    for (unsigned i = 0; i < index; ++i) {
        if (!SkipEntry(m_bytes, reader, section)) {
            return std::nullopt;
        }
    }
    return ReadEntry(section, reader);
}

std::vector<DnsRecord> DnsMessage::Records(int section) const {
    std::vector<DnsRecord> records;
    DnsReader reader(m_bytes, kDnsHeaderSize);
    if (!SkipTo(section, reader)) {
        return records;
    }
    for (unsigned i = 0; i < Count(section); ++i) {
        auto record = ReadEntry(section, reader);
        if (!record) {
            break;
        }
        records.push_back(std::move(*record));
    }
    return records;
}

bool DnsMessage::SkipTo(int section, DnsReader& reader) const {
    for (int before = kDnsQuestion; before < section; ++before) {
        for (unsigned i = 0; i < Count(before); ++i) {
            if (!SkipEntry(m_bytes, reader, before)) {
                return false;
            }
        }
    }
    return true;
}

// The entry at the reader, which is left after it.
std::optional<DnsRecord> DnsMessage::ReadEntry(int section, DnsReader& reader) const {
    auto name = ExpandName(m_bytes, reader.Offset());
    DnsRecord record;
    if (!name || !reader.Skip(name->length) || !reader.ReadU16(record.type) ||
        !reader.ReadU16(record.recordClass)) {
        return std::nullopt;
    }
    record.name = std::move(name->text);
    if (section == kDnsQuestion) {
        return record;
    }
    if (!reader.ReadU32(record.ttl) || !reader.ReadU16(record.rdlength)) {
        return std::nullopt;
    }
    record.rdata = reader.Offset();
    // A record whose data runs past the end of the message is cut short: it cannot be read.
    if (!reader.Skip(record.rdlength)) {
        return std::nullopt;
    }
    return record;
}

}  // namespace lp
