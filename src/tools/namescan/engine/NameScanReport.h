#pragma once

#include <string>
#include <vector>

#include "core/ListToText.h"
#include "core/RowTable.h"
#include "tools/namescan/engine/NameScanEngine.h"

namespace lp::namescan {

inline constexpr const char* kTitle = "Name Scan";
// The page's labels, which the report repeats.
inline constexpr const char* kStartLabel = "Start Address:";
inline constexpr const char* kEndLabel = "End Address:";

// " # ", " Host Name ", " Address".
const ListRow& Columns();
// A row as the list shows it.
ListRow RowCells(const Row& row);

// The title, the two addresses on lines of their own, an empty line, then the rows as a list.
std::string Report(const std::string& start, const std::string& end, const RowTable& rows);

}  // namespace lp::namescan
