#include "dns/DnsName.h"

#include <cstdio>

#include "dns/DnsReader.h"

namespace lp {
namespace {

// RFC 1035 4.1.4: the top two bits of a length octet; 01 and 10 are reserved.
constexpr std::uint8_t kLabelTypeMask = 0xC0;
constexpr std::uint8_t kPointerType = 0xC0;
// Every legal pointer moves strictly backwards, so this only cuts short chains no encoder writes.
constexpr int kMaxPointerJumps = 127;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// RFC 1035 5.1: "\DDD" is the octet DDD (three digits, at most 255); "\X" quotes X.
std::optional<char> ReadEscape(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) {
        return std::nullopt;
    }
    if (!IsDigit(text[pos])) {
        return text[pos++];
    }
    if (pos + 2 >= text.size() || !IsDigit(text[pos + 1]) || !IsDigit(text[pos + 2])) {
        return std::nullopt;
    }
    const int value = (text[pos] - '0') * 100 + (text[pos + 1] - '0') * 10 + (text[pos + 2] - '0');
    if (value > 255) {
        return std::nullopt;
    }
    pos += 3;
    return static_cast<char>(value);
}

bool AppendLabel(std::string& wire, std::string& label) {
    // RFC 1035 2.3.4: labels of 1 to 63 octets; the name, zero octet included, at most 255.
    if (label.empty() || label.size() > kMaxLabelOctets) {
        return false;
    }
    if (wire.size() + 1 + label.size() + 1 > kMaxNameOctets) {
        return false;
    }
    wire += static_cast<char>(label.size());
    wire += label;
    label.clear();
    return true;
}

bool IsSpecial(std::uint8_t c) {
    return c == '"' || c == '$' || c == '.' || c == ';' || c == '@' || c == '\\';
}

void AppendLabelText(std::string& text, const std::string& label) {
    if (!text.empty()) {
        text += '.';
    }
    for (const char ch : label) {
        const auto c = static_cast<std::uint8_t>(ch);
        if (IsSpecial(c)) {
            text += '\\';
            text += ch;
        } else if (c < 33 || c > 126) {
            char digits[5];
            std::snprintf(digits, sizeof digits, "\\%03u", static_cast<unsigned>(c));
            text += digits;
        } else {
            text += ch;
        }
    }
}

// Follows the name at offset through its pointers, appending its text when asked. Returns the octets it
// occupies at offset (through its first pointer), or nullopt when it is malformed.
std::optional<std::size_t> WalkName(std::span<const std::uint8_t> message, std::size_t offset,
                                    std::string* text) {
    if (offset >= message.size()) {
        return std::nullopt;
    }
    DnsReader reader(message, offset);
    std::optional<std::size_t> occupied;  // known at the first pointer
    std::size_t wireOctets = 1;           // the final zero octet
    std::size_t segmentStart = offset;
    int jumps = 0;
    for (;;) {
        std::uint8_t length = 0;
        if (!reader.ReadU8(length)) {
            return std::nullopt;
        }
        if (length == 0) {
            return occupied.value_or(reader.Offset() - offset);
        }
        const std::uint8_t type = length & kLabelTypeMask;
        if (type == kPointerType) {
            std::uint8_t low = 0;
            if (!reader.ReadU8(low)) {
                return std::nullopt;
            }
            if (!occupied) {
                occupied = reader.Offset() - offset;
            }
            // RFC 1035 4.1.4: a pointer replaces the name's tail with a *prior* occurrence. Demanding
            // that each jump lands before the labels just read makes every loop impossible.
            const std::size_t target = static_cast<std::size_t>(length & ~kLabelTypeMask) << 8 | low;
            if (target >= segmentStart || ++jumps > kMaxPointerJumps || !reader.Seek(target)) {
                return std::nullopt;
            }
            segmentStart = target;
            continue;
        }
        if (type != 0) {
            return std::nullopt;  // RFC 1035 4.1.4: 01 and 10 are reserved
        }
        // RFC 1035 3.1: the whole name, length octets included, is at most 255 octets.
        wireOctets += length + 1u;
        if (wireOctets > kMaxNameOctets) {
            return std::nullopt;
        }
        if (text == nullptr) {
            if (!reader.Skip(length)) {
                return std::nullopt;
            }
            continue;
        }
        std::string label;
        if (!reader.ReadBytes(length, label)) {
            return std::nullopt;
        }
        AppendLabelText(*text, label);
    }
}

}  // namespace

std::optional<std::string> PackName(std::string_view text) {
    std::string wire;
    if (text.empty() || text == ".") {
        return std::string(1, '\0');
    }
    std::string label;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '.') {
            if (!AppendLabel(wire, label)) {
                return std::nullopt;
            }
        } else if (c == '\\') {
            const auto octet = ReadEscape(text, pos);
            if (!octet) {
                return std::nullopt;
            }
            label += *octet;
        } else {
            label += c;
        }
    }
    // Without a trailing "." the last label is still pending.
    if (!label.empty() && !AppendLabel(wire, label)) {
        return std::nullopt;
    }
    wire += '\0';
    return wire;
}

std::optional<ExpandedName> ExpandName(std::span<const std::uint8_t> message, std::size_t offset) {
    ExpandedName name{{}, 0};
    const auto length = WalkName(message, offset, &name.text);
    if (!length) {
        return std::nullopt;
    }
    name.length = *length;
    return name;
}

std::optional<std::size_t> NameLength(std::span<const std::uint8_t> message, std::size_t offset) {
    return WalkName(message, offset, nullptr);
}

}  // namespace lp
