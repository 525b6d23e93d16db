#include "tools/emailverify/engine/EmailAddress.h"

#include <algorithm>

namespace lp::emailverify {
namespace {

// RFC 5321 4.5.3.1.1: a local part of at most 64 octets; RFC 1035 2.3.4: labels of 63, names of 253
// characters in text form.
constexpr std::size_t kMaxLocalPart = 64;
constexpr std::size_t kMaxLabel = 63;
constexpr std::size_t kMaxDomain = 253;

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// RFC 5322 3.2.3 atext, and the dots between atoms.
bool IsLocalChar(char c) {
    return IsAlnum(c) || std::string_view("!#$%&'*+-/=?^_`{|}~.").find(c) != std::string_view::npos;
}

bool IsDomainValid(std::string_view domain) {
    if (domain.empty() || domain.size() > kMaxDomain) {
        return false;
    }
    std::size_t label = 0;
    for (const char c : domain) {
        if (c == '.') {
            if (label == 0) {
                return false;
            }
            label = 0;
        } else if (IsAlnum(c) || c == '-') {
            if (++label > kMaxLabel) {
                return false;
            }
        } else {
            return false;
        }
    }
    return label > 0;
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// RFC 5321 4.1.3: "[IPv6:" address "]", the tag in any case.
std::optional<IpAddress> Ipv6Literal(std::string_view domain) {
    constexpr std::string_view kTag = "[ipv6:";
    if (domain.size() <= kTag.size() + 1 || domain.back() != ']' ||
        Lowered(domain.substr(0, kTag.size())) != kTag) {
        return std::nullopt;
    }
    return IpAddress::ParseV6(domain.substr(kTag.size(), domain.size() - kTag.size() - 1));
}

// Drops what stands around the address itself: a prefix such as "mailto:" (a ":" from the third character
// on, unless it is inside an address literal), a display name up to "<", and ">" on.
std::string_view AddressPart(std::string_view text) {
    const std::size_t literal = text.find("@[");
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos && colon >= 2 &&
                                                  (literal == std::string_view::npos || colon < literal)) {
        text.remove_prefix(colon + 1);
    }
    if (const std::size_t open = text.find('<'); open != std::string_view::npos) {
        text.remove_prefix(open + 1);
    }
    if (const std::size_t close = text.find('>'); close != std::string_view::npos) {
        text = text.substr(0, close);
    }
    return TrimSpaces(text);
}

}  // namespace

std::optional<EmailAddress> ParseEmailAddress(std::string_view typed) {
    if (std::any_of(typed.begin(), typed.end(), IsControl)) {
        return std::nullopt;
    }
    const std::string_view address = AddressPart(TrimSpaces(typed));
    const std::size_t at = address.find('@');
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view local = address.substr(0, at);
    const std::string_view domain = address.substr(at + 1);
    if (local.empty() || local.size() > kMaxLocalPart ||
        !std::all_of(local.begin(), local.end(), IsLocalChar)) {
        return std::nullopt;
    }
    if (const auto literal = Ipv6Literal(domain)) {
        return EmailAddress{Lowered(local), "[IPv6:" + literal->ToString() + "]", literal};
    }
    if (!IsDomainValid(domain)) {
        return std::nullopt;
    }
    return EmailAddress{Lowered(local), Lowered(domain), std::nullopt};
}

}  // namespace lp::emailverify
