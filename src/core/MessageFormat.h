#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lp {

using MessageArg = std::variant<std::string, std::int64_t>;

// Fills numbered inserts of the form %1!s!, %2!d!, %3!i!, %1!u! (also bare %1, read as !s!) with the
// arguments, 1-based, %1 to %99. A text argument always goes in as it is, a number in decimal (!u! reads it
// as unsigned 64-bit); argument texts are never read as patterns. "%%" gives "%", "%n" a CR LF line end, "%r"
// a CR, "%t" a tab, "%." and "%!" the character itself, as the platform message rules have it. An insert with
// no argument or another conversion, and any other "%x", is left as written.
std::string FormatMessage(std::string_view pattern, const std::vector<MessageArg>& args);

// printf-style formatting into a std::string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace lp
