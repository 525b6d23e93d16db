#include "tools/traceroute/engine/TraceRouteReport.h"

#include "core/MessageFormat.h"

namespace lp::traceroute {

const ListRow& Columns() {
    static const ListRow columns{" # ", "IP Address", "Internet Name", "Response Time"};
    return columns;
}

ListRow HopCells(const Hop& hop) {
    ListRow cells{Printf(" %d ", hop.number), std::string(), std::string(), std::string()};
    if (!hop.replied) {
        cells[2] = kNoReply;
        return cells;
    }
    cells[1] = hop.address.ToString();
    cells[2] = hop.name;
    cells[3] = Printf(" %3u ms", hop.roundTripMs);
    return cells;
}

std::string Report(const ReportFields& fields, const std::vector<ListRow>& rows, const std::string& note) {
    std::string text = std::string(kTitle) + "\r\n";
    text += std::string(kAddressLabel) + " " + fields.address + "\r\n";
    text += Printf("%s %d \r\n", kTimeoutLabel, fields.timeoutMs);
    text += Printf("%s %d \r\n", kDelayLabel, fields.delayMs);
    text += Printf("%s %d \r\n", kPacketSizeLabel, fields.packetSize);
    text += Printf("%s %d \r\n", kMaxHopsLabel, fields.maxHops);
    text += "\r\n";
    ListToText(text, Columns(), rows);
    text += "\r\n";
    if (!note.empty()) {
        text += note + "\r\n";
    }
    return text;
}

std::string UnreachableNote(const Result& result, const std::string& target) {
    if (!result.unreachable || result.reached) {
        return {};
    }
    return result.unreachableFrom.ToString() + " reports that " + target + " cannot be reached";
}

}  // namespace lp::traceroute
