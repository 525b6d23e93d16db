#pragma once

#include <string>
#include <vector>

#include "core/ListToText.h"
#include "tools/throughput/engine/ThroughputEngine.h"

namespace lp::throughput {

inline constexpr const char* kTitle = "HTML Test";
// The page's labels, which the report repeats.
inline constexpr const char* kUrlLabel = "URL:";
inline constexpr const char* kUserLabel = "User:";
inline constexpr const char* kPasswordLabel = "Password:";
inline constexpr const char* kMaxLabel = "Max:";
inline constexpr const char* kMinLabel = "Min:";
inline constexpr const char* kAvgLabel = "Avg:";
inline constexpr const char* kRateLabel = "Avg. Bytes / Sec:";
inline constexpr const char* kTotalTimeLabel = "Total Transfer Time:";
inline constexpr const char* kTotalSizeLabel = "Total Transfer Size:";

// " # ", "File Name", "Time", "Size".
const ListRow& Columns();
ListRow RowCells(const Row& row);

// The title, "URL:" and the six figures each on a line of its own, an empty line, then the rows.
std::string Report(const std::string& url, const FigureTexts& figures, const std::vector<ListRow>& rows);

}  // namespace lp::throughput
