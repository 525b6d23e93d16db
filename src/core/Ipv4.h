#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lp {

// IPv4 addresses are held in host byte order, so that stepping through a range is plain arithmetic.
using Ipv4 = std::uint32_t;

// Strict dotted-decimal "a.b.c.d", each part 0..255 without leading zeros (which inet_aton reads as octal),
// no blanks, no other forms.
std::optional<Ipv4> ParseDottedIpv4(std::string_view text);
std::string ToDotted(Ipv4 address);
// The next address, carrying into higher octets (10.0.0.255 -> 10.0.1.0); nullopt after 255.255.255.255.
std::optional<Ipv4> NextIpv4(Ipv4 address);
// Number of addresses from first to last inclusive (0 when last < first).
std::uint64_t RangeSize(Ipv4 first, Ipv4 last);

}  // namespace lp
