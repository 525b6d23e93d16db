#include "tools/ping/engine/PingReport.h"

#include "core/MessageFormat.h"

namespace lp::ping {

std::string Report(const ReportFields& fields) {
    std::string text = std::string(kTitle) + "\r\n";
    text += std::string(kAddressLabel) + " " + fields.address + "\r\n";
    text += Printf("%s %ld \r\n", kTimeoutLabel, fields.timeoutMs);
    text += Printf("%s %ld \r\n", kDelayLabel, fields.delayMs);
    text += Printf("%s %ld \r\n", kPacketSizeLabel, fields.packetSize);
    const EchoStatisticsTexts& s = fields.statistics;
    text += std::string(kMaxLabel) + " " + s.max + "\t" + kMinLabel + " " + s.min + "\t" + kAvgLabel + " " +
            s.avg + "\t" + kLossLabel + " " + s.loss + "\t" + kLostLabel + " " + s.lost + "\r\n\r\n";
    ListToText(text, ListRow(kColumns.begin(), kColumns.end()), fields.rows);
    text += "\r\n";
    return text;
}

}  // namespace lp::ping
