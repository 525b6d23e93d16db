#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/IpAddress.h"

namespace lp {

// A standard query (RFC 1035 4.1.1, 4.1.2) for one name of class IN, carrying id. A dotted IPv4 address asks
// for its IN-ADDR.ARPA name instead. nullopt when the name cannot be packed.
std::optional<std::string> BuildQuery(std::string_view name, std::uint16_t type, bool recursionDesired,
                                      std::uint16_t id);
// The same for a target parsed at the edge: an address asks for its reverse name (IN-ADDR.ARPA or IP6.ARPA).
std::optional<std::string> BuildQuery(const Target& name, std::uint16_t type, bool recursionDesired,
                                      std::uint16_t id);

}  // namespace lp
