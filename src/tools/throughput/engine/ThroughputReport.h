#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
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

// The rows of a run as typed figures, numbered in order from 1: an FTP file of a gigabyte makes a quarter
// of a million rows, whose text is made only as each is written. A name that the row before has too (an FTP
// file's pieces) is kept once.
class RowLog final {
public:
    void Add(const Row& row);
    std::size_t Size() const { return m_rows.size(); }
    Row At(std::size_t index) const;

private:
    struct Kept {
        std::int64_t timeUs;
        std::uint64_t bytes;
        std::int32_t errorStatus;
        std::uint32_t name;  // in m_names
    };
    std::deque<Kept> m_rows;  // grows by blocks: no copy of the whole at every doubling
    std::vector<std::string> m_names;
};

// The title, "URL:" and the six figures each on a line of its own, an empty line, then the rows.
std::string Report(const std::string& url, const FigureTexts& figures, const std::vector<ListRow>& rows);
// The same report written to out a row at a time.
void WriteReport(std::ostream& out, const std::string& url, const FigureTexts& figures, const RowLog& rows);

}  // namespace lp::throughput
