#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lp {

// RFC 1035 4.2.2, RFC 7766 8: over TCP every message is preceded by its length as two octets.
inline constexpr std::size_t kDnsTcpPrefix = 2;
inline constexpr std::size_t kMaxDnsTcpMessage = 0xFFFF;

// The message with its length prefix; nullopt for a message that no prefix can describe.
std::optional<std::string> FrameForTcp(std::string_view message);

// Cuts a TCP byte stream into whole messages as its pieces arrive, however the stream was split.
class DnsStreamReader final {
public:
    void Append(std::span<const std::uint8_t> bytes);
    // The next whole message, or nullopt until all of its octets have come.
    std::optional<std::vector<std::uint8_t>> Next();
    // Octets of a message begun but not yet whole (its prefix included).
    std::size_t Pending() const noexcept { return m_buffer.size() - m_start; }

private:
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_start = 0;  // where the unread part of m_buffer begins
};

}  // namespace lp
