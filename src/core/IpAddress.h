#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Ipv4.h"

namespace lp {

// An address parsed once, where it enters the program (a page's Go, the command line), and handed down
// as this type rather than as text. IPv4 only for now; the family is kept beside the bytes so that IPv6
// can join as a second family instead of a change of every call site.
class IpAddress final {
public:
    enum class Family : std::uint8_t { V4 };

    static IpAddress FromV4(Ipv4 address);
    // Strict dotted-decimal IPv4 (ParseDottedIpv4); nullopt for anything else.
    static std::optional<IpAddress> Parse(std::string_view text);

    Family GetFamily() const { return m_family; }
    Ipv4 V4() const;  // host byte order
    std::string ToString() const;

    friend bool operator==(const IpAddress&, const IpAddress&) = default;

private:
    Family m_family = Family::V4;
    std::array<std::uint8_t, 16> m_bytes{};  // network byte order; the first four for IPv4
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
