#include "tools/echoplus/engine/TypingEncoder.h"

#include <algorithm>

namespace lp::echoplus {

std::string TypingEncoder::Expand(std::string_view character, int repeat) const {
    const bool enter = character.size() == 1 && character.front() == kEnter;
    const std::string_view octets =
        enter ? (m_crlf ? std::string_view("\r\n") : std::string_view("\n")) : character;
    if (octets.empty()) {
        return {};
    }
    const auto most = std::max<std::size_t>(1, kLineBytes / octets.size());
    const auto count = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(repeat, 1)), 1, most);
    std::string out;
    out.reserve(count * octets.size());
    for (std::size_t i = 0; i < count; ++i) {
        out += octets;
    }
    return out;
}

std::vector<std::string> TypingEncoder::Type(std::string_view character, int repeat) {
    std::vector<std::string> writes;
    const std::string octets = Expand(character, repeat);
    if (octets.empty()) {
        return writes;
    }
    if (m_mode != SendMode::OnEnter) {
        writes.push_back(octets);
        return writes;
    }
    for (const char c : octets) {
        m_line += c;
        if (m_line.size() == kLineBytes) {
            writes.push_back(std::move(m_line));
            m_line.clear();
        }
    }
    const bool enter = character.size() == 1 && character.front() == kEnter;
    if (enter && !m_line.empty()) {
        writes.push_back(std::move(m_line));
        m_line.clear();
    }
    return writes;
}

}  // namespace lp::echoplus
