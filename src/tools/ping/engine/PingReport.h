#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/ListToText.h"
#include "tools/icmpcommon/EchoStatistics.h"

namespace lp::ping {

// Texts the page and the report share.
inline constexpr const char* kTitle = "Ping";
inline constexpr const char* kAddressLabel = "Internet Address:";
inline constexpr const char* kTimeoutLabel = "Timeout:";
inline constexpr const char* kDelayLabel = "Delay:";
inline constexpr const char* kPacketSizeLabel = "Packet Size:";
inline constexpr const char* kMaxLabel = "Max:";
inline constexpr const char* kMinLabel = "Min:";
inline constexpr const char* kAvgLabel = "Avg:";
inline constexpr const char* kLostLabel = "Lost:";
inline constexpr const char* kLossLabel = "Loss:";
inline constexpr std::array<const char*, 4> kColumns = {" # ", "IP Address", "Internet Name",
                                                        "Response Time"};

// What the page shows, as its report carries it.
struct ReportFields {
    std::string address;
    long timeoutMs = 0;
    long delayMs = 0;
    long packetSize = 0;
    EchoStatisticsTexts statistics;
    std::vector<ListRow> rows;
};

// The title, the address line, Timeout, Delay and Packet Size, one line of the statistics, an empty line
// and the result list (a header line, then one line per row, every cell followed by a tab), CR LF line ends.
std::string Report(const ReportFields& fields);

}  // namespace lp::ping
