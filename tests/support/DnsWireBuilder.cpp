#include "support/DnsWireBuilder.h"

#include <cstdlib>

namespace lp::test {

DnsWriter& DnsWriter::U8(unsigned value) {
    m_bytes.push_back(static_cast<std::uint8_t>(value));
    return *this;
}

DnsWriter& DnsWriter::U16(unsigned value) {
    return U8(value >> 8 & 0xFF).U8(value & 0xFF);
}

DnsWriter& DnsWriter::U32(std::uint32_t value) {
    return U16(value >> 16).U16(value & 0xFFFF);
}

DnsWriter& DnsWriter::Raw(const DnsBytes& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

DnsWriter& DnsWriter::Raw(std::initializer_list<std::uint8_t> bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

DnsWriter& DnsWriter::Chars(std::string_view text) {
    for (const char c : text) {
        U8(static_cast<unsigned char>(c));
    }
    return *this;
}

DnsWriter& DnsWriter::Labels(std::string_view dotted) {
    while (!dotted.empty() && dotted != ".") {
        const std::size_t dot = dotted.find('.');
        const std::string_view label = dotted.substr(0, dot);
        U8(static_cast<unsigned>(label.size())).Chars(label);
        dotted.remove_prefix(dot == std::string_view::npos ? dotted.size() : dot + 1);
    }
    return *this;
}

DnsWriter& DnsWriter::Name(std::string_view dotted) {
    return Labels(dotted).U8(0);
}

DnsWriter& DnsWriter::NameThenPointer(std::string_view dotted, unsigned offset) {
    return Labels(dotted).Pointer(offset);
}

DnsWriter& DnsWriter::Pointer(unsigned offset) {
    return U16(0xC000 | offset);
}

DnsWriter& DnsWriter::CharString(std::string_view text) {
    return U8(static_cast<unsigned>(text.size())).Chars(text);
}

DnsWriter& DnsWriter::Address(std::string_view dotted) {
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = dotted.find('.');
        U8(static_cast<unsigned>(std::atoi(std::string(dotted.substr(0, dot)).c_str())));
        dotted.remove_prefix(dot == std::string_view::npos ? dotted.size() : dot + 1);
    }
    return *this;
}

DnsBytes WireName(std::string_view dotted) {
    return DnsWriter().Name(dotted).Bytes();
}

DnsMessageBuilder& DnsMessageBuilder::Id(unsigned id) {
    m_id = id;
    return *this;
}

DnsMessageBuilder& DnsMessageBuilder::Flags(unsigned flags1, unsigned flags2) {
    m_flags1 = flags1;
    m_flags2 = flags2;
    return *this;
}

DnsMessageBuilder& DnsMessageBuilder::Question(const DnsBytes& name, unsigned type, unsigned cls) {
    m_sections[0].Raw(name).U16(type).U16(cls);
    ++m_counts[0];
    return *this;
}

DnsMessageBuilder& DnsMessageBuilder::Question(std::string_view name, unsigned type, unsigned cls) {
    return Question(WireName(name), type, cls);
}

DnsMessageBuilder& DnsMessageBuilder::Record(int section, const DnsBytes& owner, unsigned type,
                                             std::uint32_t ttl, const DnsBytes& rdata, unsigned cls) {
    m_sections[section - 1]
        .Raw(owner)
        .U16(type)
        .U16(cls)
        .U32(ttl)
        .U16(static_cast<unsigned>(rdata.size()))
        .Raw(rdata);
    ++m_counts[section - 1];
    return *this;
}

DnsMessageBuilder& DnsMessageBuilder::Record(int section, std::string_view owner, unsigned type,
                                             std::uint32_t ttl, const DnsBytes& rdata, unsigned cls) {
    return Record(section, WireName(owner), type, ttl, rdata, cls);
}

DnsMessageBuilder& DnsMessageBuilder::Counts(unsigned qd, unsigned an, unsigned ns, unsigned ar) {
    m_countsSet = true;
    m_setCounts[0] = qd;
    m_setCounts[1] = an;
    m_setCounts[2] = ns;
    m_setCounts[3] = ar;
    return *this;
}

DnsBytes DnsMessageBuilder::Build() const {
    const unsigned* counts = m_countsSet ? m_setCounts : m_counts;
    DnsWriter writer;
    writer.U16(m_id).U8(m_flags1).U8(m_flags2);
    for (int i = 0; i < 4; ++i) {
        writer.U16(counts[i]);
    }
    for (const DnsWriter& section : m_sections) {
        writer.Raw(section.Bytes());
    }
    return writer.Bytes();
}

std::string AsString(const DnsBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

DnsBytes AsBytes(std::string_view text) {
    return DnsBytes(text.begin(), text.end());
}

}  // namespace lp::test
