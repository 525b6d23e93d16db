#include "dns/DnsStream.h"

namespace lp {

std::optional<std::string> FrameForTcp(std::string_view message) {
    if (message.size() > kMaxDnsTcpMessage) {
        return std::nullopt;
    }
    std::string framed;
    framed.reserve(kDnsTcpPrefix + message.size());
    framed += static_cast<char>(message.size() >> 8);
    framed += static_cast<char>(message.size() & 0xFF);
    framed += message;
    return framed;
}

void DnsStreamReader::Append(std::span<const std::uint8_t> bytes) {
    // Messages already taken are dropped before the buffer grows, so it holds at most one message and
    // the piece that came last.
    if (m_start > 0) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

std::optional<std::vector<std::uint8_t>> DnsStreamReader::Next() {
    if (Pending() < kDnsTcpPrefix) {
        return std::nullopt;
    }
    const std::size_t length = static_cast<std::size_t>(m_buffer[m_start] << 8 | m_buffer[m_start + 1]);
    if (Pending() < kDnsTcpPrefix + length) {
        return std::nullopt;
    }
    const auto begin = m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start + kDnsTcpPrefix);
    std::vector<std::uint8_t> message(begin, begin + static_cast<std::ptrdiff_t>(length));
    m_start += kDnsTcpPrefix + length;
    return message;
}

}  // namespace lp
