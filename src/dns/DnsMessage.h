#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace lp {

class DnsReader;

inline constexpr std::size_t kDnsHeaderSize = 12;

// One entry of a section. For a question only name, type and recordClass are meaningful.
struct DnsRecord {
    std::string name;
    std::uint16_t type = 0;
    std::uint16_t recordClass = 0;
    std::uint32_t ttl = 0;
    std::uint16_t rdlength = 0;
    std::size_t rdata = 0;  // offset of the record data in the message; rdlength octets are inside it
};

// A received DNS message (RFC 1035 4.1). Nothing is parsed ahead: every read walks the bytes from the
// header again, through the bounds-checked reader.
class DnsMessage final {
public:
    // nullopt when the bytes cannot even hold a header.
    static std::optional<DnsMessage> FromBytes(std::vector<std::uint8_t> bytes);

    std::span<const std::uint8_t> Bytes() const noexcept { return m_bytes; }

    std::uint16_t Id() const noexcept;
    std::uint8_t Flags1() const noexcept { return m_bytes[2]; }
    std::uint8_t Flags2() const noexcept { return m_bytes[3]; }
    bool Qr() const noexcept { return (Flags1() & 0x80) != 0; }
    unsigned Opcode() const noexcept { return Flags1() >> 3 & 0x0Fu; }
    bool Aa() const noexcept { return (Flags1() & 0x04) != 0; }
    bool Tc() const noexcept { return (Flags1() & 0x02) != 0; }
    bool Rd() const noexcept { return (Flags1() & 0x01) != 0; }
    bool Ra() const noexcept { return (Flags2() & 0x80) != 0; }
    unsigned Rcode() const noexcept { return Flags2() & 0x0Fu; }

    // QDCOUNT, ANCOUNT, NSCOUNT, ARCOUNT for sections 1 to 4; 0 for any other number.
    unsigned Count(int section) const noexcept;

    // The index-th (0-based) entry of a section; nullopt when it, or anything before it, cannot be read.
    std::optional<DnsRecord> GetRecord(int section, unsigned index) const;
    // Every entry of a section in one walk, up to the first that cannot be read: for a reader of all of
    // them, where GetRecord would walk the message again for each.
    std::vector<DnsRecord> Records(int section) const;

private:
    explicit DnsMessage(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    bool SkipTo(int section, DnsReader& reader) const;
    std::optional<DnsRecord> ReadEntry(int section, DnsReader& reader) const;

    std::vector<std::uint8_t> m_bytes;
};

}  // namespace lp
