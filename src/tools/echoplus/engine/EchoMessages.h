#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lp::echoplus {

inline constexpr const char* kPortRequired = "Port number required.";
inline constexpr const char* kClosedByServer = "Connection closed by remote server";

// The "Port Test:" field: a decimal number from 1 to 65535 and nothing else.
std::optional<std::uint16_t> ParsePort(std::string_view text);

}  // namespace lp::echoplus
