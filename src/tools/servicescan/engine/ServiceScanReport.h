#pragma once

#include <string>
#include <vector>

#include "core/ListToText.h"
#include "core/RowTable.h"
#include "tools/servicescan/engine/ServiceScanEngine.h"

namespace lp::servicescan {

inline constexpr const char* kTitle = "Service Scan";
// The page's labels, which the report repeats.
inline constexpr const char* kStartLabel = "Start Address:";
inline constexpr const char* kEndLabel = "End Address:";
inline constexpr const char* kPortLabel = "Service Port:";
inline constexpr const char* kCheckAll = "Check All...";
// "Checking: %1!s! for: %2!s! on port: %3!d!"
std::string CheckingText(const Checking& checking);

// " Address", " Host Name ", "Service", "Log...".
const ListRow& Columns();
// A row as the list shows it. The log and the host name came from the network: their line ends, tabs and
// every other control character are made visible, so each stays one cell and cannot rewrite a terminal.
ListRow RowCells(const Row& row);

struct ReportFields {
    std::string start;
    std::string end;
    std::string port;  // the edit's text
};

// The title, the addresses and the port on lines of their own, an empty line, then the rows as a list.
std::string Report(const ReportFields& fields, const RowTable& rows);

}  // namespace lp::servicescan
