#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/IpAddress.h"

namespace lp {

// The most addresses one sweep takes: rows are held for every address, so a range is bounded by what a
// window and a terminal can hold and read, not by the address space.
inline constexpr std::uint32_t kMaxRangeAddresses = 65536;
inline constexpr const char* kRangeTooLarge = "Range too large: at most 65536 addresses";
// An IPv6 range is walked within one /112, like an IPv4 /16: the last 16 bits.
inline constexpr const char* kRangeV6Rule =
    "An IPv6 range may differ only in the last 16 bits of its addresses";
inline constexpr const char* kRangeMixedFamilies =
    "The start and end addresses must both be IPv4 or both IPv6";

// Consecutive addresses of one family, from first on; count is at least 1 and at most kMaxRangeAddresses.
struct AddressRange {
    IpAddress first;
    std::uint32_t count = 1;

    // The address index places after first (index < count).
    IpAddress At(std::uint32_t index) const;
    IpAddress Last() const { return At(count - 1); }
};

// Null when the two ends make a range a sweep takes, in either order; otherwise the field warning that says
// why not: kRangeMixedFamilies, kRangeV6Rule or kRangeTooLarge.
const char* RangeWarning(const IpAddress& a, const IpAddress& b);
// The range from the lower to the higher end; only for ends that RangeWarning accepts.
AddressRange RangeBetween(const IpAddress& a, const IpAddress& b);

// A CIDR block, "198.51.100.16/28" or "2001:db8::/112", as its lowest and highest address (the network and
// broadcast addresses included, as nmap takes a block). Host bits set below the prefix are ignored: the
// block is the one the address is in. Nullopt for any other text.
std::optional<std::pair<IpAddress, IpAddress>> ParseCidr(std::string_view text);

}  // namespace lp
