#include "tools/echoplus/engine/EchoMessages.h"

#include <charconv>
#include <string>

#include "core/Text.h"

namespace lp::echoplus {

std::optional<std::uint16_t> ParsePort(std::string_view typed) {
    const std::string text = Trim(typed);
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value == 0 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace lp::echoplus
