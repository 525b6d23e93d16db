#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace lp {

// Reads big-endian fields out of a DNS message. Every read checks the bounds first and fails without
// moving when the field would run past the end, so a short or hostile message can never be over-read.
class DnsReader final {
public:
    explicit DnsReader(std::span<const std::uint8_t> data, std::size_t offset = 0);

    std::size_t Offset() const noexcept { return m_offset; }
    std::size_t Size() const noexcept { return m_data.size(); }
    std::size_t Remaining() const noexcept { return m_data.size() - m_offset; }

    bool Seek(std::size_t offset) noexcept;
    bool Skip(std::size_t count) noexcept;
    bool ReadU8(std::uint8_t& value) noexcept;
    bool ReadU16(std::uint16_t& value) noexcept;
    bool ReadU32(std::uint32_t& value) noexcept;
    bool ReadBytes(std::size_t count, std::string& out);

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_offset;
};

}  // namespace lp
