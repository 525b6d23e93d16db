#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lp {

// Every query carries this ID; a reply must echo it.
inline constexpr std::uint16_t kDnsQueryId = 1;

// A standard query (RFC 1035 4.1.1, 4.1.2) for one name of class IN. A dotted IPv4 address asks for its
// IN-ADDR.ARPA name instead. nullopt when the name cannot be packed.
std::optional<std::string> BuildQuery(std::string_view name, std::uint16_t type, bool recursionDesired);

}  // namespace lp
