#include "tools/throughput/engine/ThroughputReport.h"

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

std::string Report(const std::string& url, const FigureTexts& figures, const std::vector<ListRow>& rows) {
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
    text += "\r\n";
    ListToText(text, Columns(), rows);
    text += "\r\n";
    return text;
}

}  // namespace lp::throughput
