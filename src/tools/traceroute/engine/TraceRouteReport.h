#pragma once

#include <string>
#include <vector>

#include "core/ListToText.h"
#include "tools/traceroute/engine/TraceRouteEngine.h"

namespace lp::traceroute {

inline constexpr const char* kTitle = "Trace Route";
inline constexpr const char* kNoReply = "No Reply";
// The page's labels, which the report repeats.
inline constexpr const char* kAddressLabel = "Internet Address:";
inline constexpr const char* kTimeoutLabel = "Timeout:";
inline constexpr const char* kDelayLabel = "Delay:";
inline constexpr const char* kPacketSizeLabel = "Packet Size:";
inline constexpr const char* kMaxHopsLabel = "Maximum Hops:";

// " # ", "IP Address", "Internet Name", "Response Time".
const ListRow& Columns();
// A hop's row as the list shows it.
ListRow HopCells(const Hop& hop);

// The fields as the page shows them.
struct ReportFields {
    std::string address;
    int timeoutMs = 0;
    int delayMs = 0;
    int packetSize = 0;
    int maxHops = 0;
};

// The title, the labelled fields, an empty line, then the rows as a list and a line end; when the trace
// ended on an unreachable answer, its note on one more line.
std::string Report(const ReportFields& fields, const std::vector<ListRow>& rows,
                   const std::string& note = {});

// Why a trace ended at a router that says the host cannot be reached ("198.51.100.2 reports that
// 203.0.113.200 cannot be reached"); empty for any other end.
std::string UnreachableNote(const Result& result, const std::string& target);

}  // namespace lp::traceroute
