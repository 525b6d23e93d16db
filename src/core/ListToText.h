#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lp {

using ListRow = std::vector<std::string>;

// Column titles and cells longer than this many characters are cut.
inline constexpr std::size_t kListCellLimit = 255;

// Appends a result list as report text: the header line (each title followed by a tab), then one line per
// row with as many cells as there are titles (a missing cell counts as empty), each followed by a tab.
// Lines end in CR LF.
void ListToText(std::string& text, const ListRow& headers, const std::vector<ListRow>& rows);

// One row's line as ListToText writes it, for a row that goes out on its own.
std::string ListLine(const ListRow& cells, std::size_t columns);

// The cell cut at kListCellLimit characters of UTF-8 (never inside a character).
std::string_view ListCell(std::string_view cell);

}  // namespace lp
