#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace lp::test {

using DnsBytes = std::vector<std::uint8_t>;

// Writes DNS wire data for tests. Deliberately its own small encoder, sharing nothing with src/dns, so
// that a mistake in the codec cannot cancel itself out in the tests.
class DnsWriter final {
public:
    DnsWriter& U8(unsigned value);
    DnsWriter& U16(unsigned value);
    DnsWriter& U32(std::uint32_t value);
    DnsWriter& Raw(const DnsBytes& bytes);
    DnsWriter& Raw(std::initializer_list<std::uint8_t> bytes);
    DnsWriter& Chars(std::string_view text);  // the characters as they are, no length
    // Plain labels split at "." (no escapes); "" and "." are the root.
    DnsWriter& Name(std::string_view dotted);
    // Labels, then a compression pointer instead of the zero octet.
    DnsWriter& NameThenPointer(std::string_view dotted, unsigned offset);
    DnsWriter& Pointer(unsigned offset);
    DnsWriter& CharString(std::string_view text);
    DnsWriter& Address(std::string_view dotted);

    const DnsBytes& Bytes() const { return m_bytes; }
    std::size_t Size() const { return m_bytes.size(); }

private:
    DnsWriter& Labels(std::string_view dotted);

    DnsBytes m_bytes;
};

DnsBytes WireName(std::string_view dotted);

// A whole message: header, then the sections in order, counts filled in unless set on purpose.
class DnsMessageBuilder final {
public:
    DnsMessageBuilder& Id(unsigned id);
    // Defaults to a reply with RD and RA: 0x81, 0x80.
    DnsMessageBuilder& Flags(unsigned flags1, unsigned flags2);
    DnsMessageBuilder& Question(const DnsBytes& name, unsigned type, unsigned cls = 1);
    DnsMessageBuilder& Question(std::string_view name, unsigned type, unsigned cls = 1);
    // section 2, 3 or 4
    DnsMessageBuilder& Record(int section, const DnsBytes& owner, unsigned type, std::uint32_t ttl,
                              const DnsBytes& rdata, unsigned cls = 1);
    DnsMessageBuilder& Record(int section, std::string_view owner, unsigned type, std::uint32_t ttl,
                              const DnsBytes& rdata, unsigned cls = 1);
    // Writes these counts instead of the real ones.
    DnsMessageBuilder& Counts(unsigned qd, unsigned an, unsigned ns, unsigned ar);
    DnsBytes Build() const;

private:
    unsigned m_id = 1;
    unsigned m_flags1 = 0x81;
    unsigned m_flags2 = 0x80;
    DnsWriter m_sections[4];
    unsigned m_counts[4] = {0, 0, 0, 0};
    bool m_countsSet = false;
    unsigned m_setCounts[4] = {0, 0, 0, 0};
};

std::string AsString(const DnsBytes& bytes);
DnsBytes AsBytes(std::string_view text);

}  // namespace lp::test
