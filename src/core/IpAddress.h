#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Ipv4.h"

namespace lp {

// An address parsed once, where it enters the program (a page's Go, the command line), and handed down
// as this type rather than as text. The family is kept beside the bytes, and an IPv6 address keeps the
// zone (RFC 4007 11: fe80::1%eth0) as the interface index a socket address needs.
class IpAddress final {
public:
    enum class Family : std::uint8_t { V4, V6 };
    using V6Bytes = std::array<std::uint8_t, 16>;

    static IpAddress FromV4(Ipv4 address);
    static IpAddress FromV6(const V6Bytes& bytes, std::uint32_t scopeId = 0);
    // Strict dotted-decimal IPv4 (ParseDottedIpv4); nullopt for anything else.
    static std::optional<IpAddress> Parse(std::string_view text);
    // The text forms of RFC 4291 2.2 (inet_pton); nullopt for anything else, IPv4 included.
    static std::optional<IpAddress> ParseV6(std::string_view text);
    // Any address a user may type: strict dotted IPv4, or IPv6 text, bare or in brackets (RFC 3986
    // 3.2.2), with an optional zone after '%' naming an interface of this computer or its index.
    static std::optional<IpAddress> ParseAny(std::string_view text);

    Family GetFamily() const { return m_family; }
    bool IsV6() const { return m_family == Family::V6; }
    Ipv4 V4() const;                                   // host byte order; an IPv4 address only
    const V6Bytes& Bytes() const { return m_bytes; }   // network byte order; the first four for IPv4
    std::uint32_t ScopeId() const { return m_scope; }  // an interface index; 0 when none was given
    // Dotted decimal, or the RFC 5952 form of an IPv6 address with its zone (fe80::1%eth0) when it has one.
    std::string ToString() const;

    friend bool operator==(const IpAddress&, const IpAddress&) = default;

private:
    Family m_family = Family::V4;
    V6Bytes m_bytes{};
    std::uint32_t m_scope = 0;
};

// A target as the user gave it, reduced by ParseTarget: the text (a host name or an address), kept for
// reports and messages, and, when that text is an address of either family (IpAddress::ParseAny), the
// address itself, so that no layer below reads the text again. A name is left for a lookup to resolve.
struct Target {
    std::string text;
    std::optional<IpAddress> address;

    static Target From(std::string text);
};

}  // namespace lp
