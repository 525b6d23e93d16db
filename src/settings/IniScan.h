#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lp {

// What a scan of a settings file found: the lines that can be read, and the numbers of the damaged ones.
// Qt's INI reader neither stops nor complains at much of what damage leaves: an unmatched quote swallows
// every later section into one value, and a trailing backslash joins the next line to the value.
struct IniScan {
    std::string clean;                 // the readable lines, each ending in a line feed, in file order
    std::vector<std::size_t> damaged;  // 1-based numbers of the lines left out or whose value was replaced
    bool Damaged() const { return !damaged.empty(); }
};

// A line longer than this holds no value the program writes (history entries are capped well below it).
inline constexpr std::size_t kMaxIniLineBytes = 64 * 1024;
inline constexpr std::size_t kUnlimitedIni = static_cast<std::size_t>(-1);

// Keeps what Qt writes to an INI file for strings and numbers: blank lines, ';' comments, "[section]"
// headers of printable ASCII, and "key=value" lines whose key is printable ASCII and whose value is UTF-8
// without control bytes, with balanced quotes, no trailing escape and no unquoted comma (a list). A value
// that starts with "@" is a typed variant; only "@@" (an escaped "@") and "@String(" are strings. A bad
// section header also leaves out the lines after it up to the next good header: they belong to no
// section that can be named. A line with a sound key and a bad value keeps its key with the value
// "@Invalid()" (what Qt writes for no value): the value reads as present but of no type, so the reader
// falls back for that value alone, and a history list goes on past it instead of ending there.
// With maxCleanBytes, clean holds no more than that many bytes: the lines from the first that does not fit
// on are left out as damaged (a later line alone would land in the wrong section).
IniScan ScanIni(std::string_view bytes, std::size_t maxCleanBytes = kUnlimitedIni);

// The value that stands for a damaged one.
inline constexpr std::string_view kInvalidIniValue = "@Invalid()";

}  // namespace lp
