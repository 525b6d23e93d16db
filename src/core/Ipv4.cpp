#include "core/Ipv4.h"

#include <limits>

namespace lp {
namespace {

// One part of a dotted address: 1 to 3 digits, at most 255, no leading zero (a leading zero would read
// as octal to inet_aton and friends, so such text is refused rather than given a second meaning).
std::optional<std::uint32_t> ParseOctet(std::string_view part) {
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part.front() == '0')) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > 255) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<Ipv4> ParseDottedIpv4(std::string_view text) {
    Ipv4 address = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = text.find('.');
        const bool last = i == 3;
        if (last != (dot == std::string_view::npos)) {
            return std::nullopt;
        }
        const auto octet = ParseOctet(text.substr(0, dot));
        if (!octet) {
            return std::nullopt;
        }
        address = (address << 8) | *octet;
        text.remove_prefix(last ? text.size() : dot + 1);
    }
    return address;
}

std::string ToDotted(Ipv4 address) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!text.empty()) {
            text += '.';
        }
        text += std::to_string((address >> shift) & 0xFFu);
    }
    return text;
}

std::optional<Ipv4> NextIpv4(Ipv4 address) {
    if (address == std::numeric_limits<Ipv4>::max()) {
        return std::nullopt;
    }
    return address + 1;
}

std::uint64_t RangeSize(Ipv4 first, Ipv4 last) {
    return last < first ? 0 : std::uint64_t{last} - first + 1;
}

}  // namespace lp
