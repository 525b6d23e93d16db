#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace lp {

// Reads packet bytes front to back. Every read checks the length first and fails as a value; once a
// read has failed the reader stays failed, so a chain of reads can be checked once at the end.
class WireReader final {
public:
    explicit WireReader(std::span<const std::uint8_t> bytes) noexcept : m_bytes(bytes) {}

    bool Ok() const noexcept { return m_ok; }
    std::size_t Remaining() const noexcept { return m_ok ? m_bytes.size() - m_pos : 0; }
    std::size_t Position() const noexcept { return m_pos; }

    std::uint8_t U8() noexcept {
        const auto b = Take(1);
        return b.empty() ? 0 : b[0];
    }
    // Network byte order.
    std::uint16_t Be16() noexcept {
        const auto b = Take(2);
        return b.empty() ? 0 : static_cast<std::uint16_t>(b[0] << 8 | b[1]);
    }
    std::uint32_t Be32() noexcept {
        const auto b = Take(4);
        return b.empty() ? 0
                         : static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
                               static_cast<std::uint32_t>(b[2]) << 8 | b[3];
    }
    // Kernel structures handed to user space are in the machine's own byte order.
    template <typename T>
    T Native() noexcept {
        T value{};
        const auto b = Take(sizeof value);
        if (!b.empty()) {
            std::memcpy(&value, b.data(), sizeof value);
        }
        return value;
    }
    void Skip(std::size_t count) noexcept { Take(count); }
    // The next count bytes as a reader of their own; this reader moves past them.
    WireReader Sub(std::size_t count) noexcept {
        const auto b = Take(count);
        WireReader sub(b);
        sub.m_ok = m_ok;
        return sub;
    }
    std::span<const std::uint8_t> Rest() const noexcept {
        return m_ok ? m_bytes.subspan(m_pos) : std::span<const std::uint8_t>{};
    }

private:
    std::span<const std::uint8_t> Take(std::size_t count) noexcept {
        if (!m_ok || count > m_bytes.size() - m_pos) {
            m_ok = false;
            return {};
        }
        const auto b = m_bytes.subspan(m_pos, count);
        m_pos += count;
        return b;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace lp
