#pragma once

#include <string>
#include <vector>

#include "core/ListToText.h"
#include "core/RowTable.h"
#include "tools/icmpcommon/EchoStatistics.h"
#include "tools/pingscan/engine/PingScanEngine.h"

namespace lp::pingscan {

inline constexpr const char* kTitle = "Ping Scan";
inline constexpr const char* kNoReply = "No Reply";
// The page's labels, which the report repeats.
inline constexpr const char* kStartLabel = "Start Address:";
inline constexpr const char* kEndLabel = "End Address:";
inline constexpr const char* kTimeoutLabel = "Timeout:";
inline constexpr const char* kDelayLabel = "Delay:";
inline constexpr const char* kPacketSizeLabel = "Packet Size:";
inline constexpr const char* kMaxLabel = "Max:";
inline constexpr const char* kMinLabel = "Min:";
inline constexpr const char* kAvgLabel = "Avg:";
inline constexpr const char* kLossLabel = "Loss:";
inline constexpr const char* kLostLabel = "Lost:";

// " # ", "IP Address", "Internet Name", "Response Time", "Responding Address".
const ListRow& Columns();
// An address's row as the list shows it.
ListRow ProbeCells(const Probe& probe);

// The fields and value boxes as the page shows them.
struct ReportFields {
    std::string start;
    std::string end;
    int timeoutMs = 0;
    int delayMs = 0;
    int packetSize = 0;
    EchoStatisticsTexts statistics = EchoStatistics::ClearedTexts();
};

// The title, the labelled fields, the statistics on one line, an empty line, then the rows as a list.
std::string Report(const ReportFields& fields, const RowTable& rows);

}  // namespace lp::pingscan
