#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Ipv4.h"

namespace lp {

// An address parsed once, where it enters the program (a page's Go, the command line), and handed down
// as this type rather than as text. The family is kept beside the bytes; the tools speak IPv4, and IPv6
// joins them one tool at a time, so Parse (and with it Target::From) still takes IPv4 only.
class IpAddress final {
public:
    enum class Family : std::uint8_t { V4, V6 };
    using V6Bytes = std::array<std::uint8_t, 16>;

    static IpAddress FromV4(Ipv4 address);
    static IpAddress FromV6(const V6Bytes& bytes);
    // Strict dotted-decimal IPv4 (ParseDottedIpv4); nullopt for anything else.
    static std::optional<IpAddress> Parse(std::string_view text);
    // The text forms of RFC 4291 2.2 (inet_pton); nullopt for anything else, IPv4 included.
    static std::optional<IpAddress> ParseV6(std::string_view text);

    Family GetFamily() const { return m_family; }
    Ipv4 V4() const;                                  // host byte order; an IPv4 address only
    const V6Bytes& Bytes() const { return m_bytes; }  // network byte order; the first four for IPv4
    // Dotted decimal, or the RFC 5952 form of an IPv6 address.
    std::string ToString() const;

    friend bool operator==(const IpAddress&, const IpAddress&) = default;

private:
    Family m_family = Family::V4;
    V6Bytes m_bytes{};
};

// A target as the user gave it, reduced by ParseTarget: the text (a host name or an address), kept for
// reports and messages, and, when that text is an address, the address itself, so that no layer below
// reads the text again. A name is left for a lookup to resolve.
struct Target {
    std::string text;
    std::optional<IpAddress> address;

    static Target From(std::string text);
};

}  // namespace lp
