#pragma once

#include <string>
#include <vector>

#include "core/ListToText.h"
#include "core/RowTable.h"
#include "tools/portscan/engine/PortScanEngine.h"

namespace lp::portscan {

inline constexpr const char* kTitle = "Port Scan";
// The page's labels, which the report repeats.
inline constexpr const char* kStartLabel = "Start Address:";
inline constexpr const char* kEndLabel = "End Address:";
inline constexpr const char* kStartPortLabel = "Starting Port:";
inline constexpr const char* kEndPortLabel = "Ending Port:";
// The "Testing:" box while a probe runs.
inline constexpr const char* kTestingFormat = "IP: %1!s!   Port: %2!d!";

// "IP Number", "Port", "Usual Service Assignment", "Response".
const ListRow& Columns();
// An open port as the list shows it: the service name registered for the port under the row's own
// protocol, and the response, made safe to show, only with showResponse.
ListRow RowCells(const Row& row, bool showResponse);
std::string TestingText(const IpAddress& address, std::uint16_t port);

// The fields as the page shows them.
struct ReportFields {
    std::string start;
    std::string end;
    std::string startPort;
    std::string endPort;
};

// The title, the two addresses, an empty line, the two ports, then the rows as a list.
std::string Report(const ReportFields& fields, const RowTable& rows);

}  // namespace lp::portscan
