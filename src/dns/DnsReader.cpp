#include "dns/DnsReader.h"

namespace lp {

DnsReader::DnsReader(std::span<const std::uint8_t> data, std::size_t offset)
    : m_data(data), m_offset(offset <= data.size() ? offset : data.size()) {}

bool DnsReader::Seek(std::size_t offset) noexcept {
    if (offset > m_data.size()) {
        return false;
    }
    m_offset = offset;
    return true;
}

bool DnsReader::Skip(std::size_t count) noexcept {
    if (count > Remaining()) {
        return false;
    }
    m_offset += count;
    return true;
}

bool DnsReader::ReadU8(std::uint8_t& value) noexcept {
    if (Remaining() < 1) {
        return false;
    }
    value = m_data[m_offset++];
    return true;
}

bool DnsReader::ReadU16(std::uint16_t& value) noexcept {
    if (Remaining() < 2) {
        return false;
    }
    value = static_cast<std::uint16_t>(m_data[m_offset] << 8 | m_data[m_offset + 1]);
    m_offset += 2;
    return true;
}

bool DnsReader::ReadU32(std::uint32_t& value) noexcept {
    if (Remaining() < 4) {
        return false;
    }
    value = 0;
    for (int i = 0; i < 4; ++i) {
        value = value << 8 | m_data[m_offset++];
    }
    return true;
}

bool DnsReader::ReadBytes(std::size_t count, std::string& out) {
    if (count > Remaining()) {
        return false;
    }
    const auto first = m_data.begin() + static_cast<std::ptrdiff_t>(m_offset);
    out.assign(first, first + static_cast<std::ptrdiff_t>(count));
    m_offset += count;
    return true;
}

}  // namespace lp
