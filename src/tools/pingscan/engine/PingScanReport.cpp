#include "tools/pingscan/engine/PingScanReport.h"

#include "core/MessageFormat.h"

namespace lp::pingscan {
namespace {

std::string Figure(const char* label, const std::string& text) {
    return std::string(label) + " " + text;
}

}  // namespace

const ListRow& Columns() {
    static const ListRow columns{" # ", "IP Address", "Internet Name", "Response Time", "Responding Address"};
    return columns;
}

ListRow ProbeCells(const Probe& probe) {
    ListRow cells{Printf(" %llu ", static_cast<unsigned long long>(probe.number)), probe.address.ToString(),
                  probe.name, kNoReply, std::string()};
    if (probe.replied) {
        cells[3] = Printf(" %3u ms", probe.roundTripMs);
        cells[4] = probe.from.ToString();
    }
    return cells;
}

std::string Report(const ReportFields& fields, const RowTable& rows) {
    const EchoStatisticsTexts& figures = fields.statistics;
    std::string text = std::string(kTitle) + "\r\n";
    text += std::string(kStartLabel) + " " + fields.start + "\r\n";
    text += std::string(kEndLabel) + " " + fields.end + "\r\n";
    text += Printf("%s %d \r\n", kTimeoutLabel, fields.timeoutMs);
    text += Printf("%s %d \r\n", kDelayLabel, fields.delayMs);
    text += Printf("%s %d \r\n", kPacketSizeLabel, fields.packetSize);
    text += Figure(kMaxLabel, figures.max) + "\t" + Figure(kMinLabel, figures.min) + "\t" +
            Figure(kAvgLabel, figures.avg) + "\t" + Figure(kLossLabel, figures.loss) + "\t" +
            Figure(kLostLabel, figures.lost) + "\r\n\r\n";
    ListToText(text, Columns(), rows);
    text += "\r\n";
    return text;
}

}  // namespace lp::pingscan
