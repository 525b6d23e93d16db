#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lp {

// RFC 1035 3.1: a name is at most 255 octets on the wire, each label at most 63.
inline constexpr std::size_t kMaxNameOctets = 255;
inline constexpr std::size_t kMaxLabelOctets = 63;

// Text to wire form, uncompressed: "." separates labels, "\DDD" is one octet, "\X" is X itself.
// A lone "." (or an empty text) is the root. nullopt for an empty label, a label over 63 octets, a name
// over 255 octets, or a bad escape.
std::optional<std::string> PackName(std::string_view text);

struct ExpandedName {
    std::string text;    // presentation form; the root is ""
    std::size_t length;  // octets the name occupies where it starts (through its first pointer)
};

// Reads the name at offset, following compression pointers. nullopt for anything malformed:
// a field past the end, reserved label types, a pointer that does not point back, too many jumps,
// or a name over 255 octets.
std::optional<ExpandedName> ExpandName(std::span<const std::uint8_t> message, std::size_t offset);
// The octets the name at offset occupies there, checked as ExpandName checks it, without its text.
std::optional<std::size_t> NameLength(std::span<const std::uint8_t> message, std::size_t offset);

}  // namespace lp
