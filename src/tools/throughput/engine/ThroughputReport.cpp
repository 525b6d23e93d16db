#include "tools/throughput/engine/ThroughputReport.h"

#include <ostream>

#include "core/MessageFormat.h"

namespace lp::throughput {

const ListRow& Columns() {
    static const ListRow columns{" # ", "File Name", "Time", "Size"};
    return columns;
}

ListRow RowCells(const Row& row) {
    const auto number = static_cast<unsigned long long>(row.number);
    if (row.errorStatus != 0) {
        return {Printf("%llu", number), row.name, Printf("ERROR %ld", row.errorStatus), std::string()};
    }
    return {Printf("%llu", number), row.name,
            Printf("%lld ms", static_cast<long long>(row.time.count() / 1000)),
            Printf("%llu bytes", static_cast<unsigned long long>(row.bytes))};
}

namespace {

// The report before its list.
std::string Head(const std::string& url, const FigureTexts& figures) {
    std::string text = std::string(kTitle) + "\r\n";
    const std::pair<const char*, const std::string&> lines[] = {{kUrlLabel, url},
                                                                {kMaxLabel, figures.max},
                                                                {kMinLabel, figures.min},
                                                                {kAvgLabel, figures.avg},
                                                                {kRateLabel, figures.rate},
                                                                {kTotalTimeLabel, figures.totalTime},
                                                                {kTotalSizeLabel, figures.totalSize}};
    for (const auto& [label, value] : lines) {
        text += std::string(label) + " " + value + "\r\n";
    }
    return text + "\r\n";
}

}  // namespace

void RowLog::Add(const Row& row) {
    if (m_names.empty() || m_names.back() != row.name) {
        m_names.push_back(row.name);
    }
    m_rows.push_back({static_cast<std::int64_t>(row.time.count()), row.bytes,
                      static_cast<std::int32_t>(row.errorStatus),  // three digits
                      static_cast<std::uint32_t>(m_names.size() - 1)});
}

Row RowLog::At(std::size_t index) const {
    const Kept& kept = m_rows[index];
    return {index + 1, m_names[kept.name], std::chrono::microseconds(kept.timeUs), kept.bytes,
            kept.errorStatus};
}

std::string Report(const std::string& url, const FigureTexts& figures, const std::vector<ListRow>& rows) {
    std::string text = Head(url, figures);
    ListToText(text, Columns(), rows);
    text += "\r\n";
    return text;
}

void WriteReport(std::ostream& out, const std::string& url, const FigureTexts& figures, const RowLog& rows) {
    out << Head(url, figures) << ListLine(Columns(), Columns().size());
    for (std::size_t i = 0; i < rows.Size(); ++i) {
        out << ListLine(RowCells(rows.At(i)), Columns().size());
    }
    out << "\r\n";
}

}  // namespace lp::throughput
