#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lp::nslookup {

// The entries of the "Type of Search" list, in list order; the index is stored as "SearchType".
struct SearchType {
    const char* entry;
    std::uint16_t qtype;  // 0 for the system host lookup, which sends no DNS query
};

inline constexpr int kSearchTypeCount = 33;
inline constexpr int kSystemLookup = 0;

// nullptr outside 0..kSearchTypeCount-1.
const SearchType* SearchTypeAt(int index);

// A decimal list index, or the type name of the entry's query type ("MX", "AXFR", "ALL", "AAAA"), in any
// case.
std::optional<int> FindSearchType(std::string_view text);

}  // namespace lp::nslookup
