#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lp {

using MessageArg = std::variant<std::string, std::int64_t>;

// Fills numbered inserts of the form %1!s!, %2!d!, %1!u! (also bare %1) with the arguments, 1-based.
// "%%" gives "%", "%n" a CR LF line end, as the platform message rules have it. An insert with no
// argument is left as written.
std::string FormatMessage(std::string_view pattern, const std::vector<MessageArg>& args);

// printf-style formatting into a std::string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace lp
