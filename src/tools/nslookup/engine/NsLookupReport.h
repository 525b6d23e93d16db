#pragma once

#include <string>

#include "core/HostLookup.h"

namespace lp::nslookup {

inline constexpr const char* kTitle = "Name Service Lookup";
// The page's labels, which the report repeats.
inline constexpr const char* kAddressLabel = "Internet Address:";
inline constexpr const char* kTypeLabel = "Type of Search:";
inline constexpr const char* kServerLabel = "Name Server:";
inline constexpr const char* kVerboseLabel = "Verbose";

inline constexpr const char* kTypeRequired = "NS Lookup Type of Serch required.";
inline constexpr const char* kServerRequired = "DNS Server Address required.";
inline constexpr const char* kServerInvalid = "DNS Server Address is invalid.";

// The result text of a system host lookup: the official name, the aliases and the addresses, one a line.
std::string HostEntryText(const HostEntryLookup& entry);

// The fields as the page shows them; searchType -1 when none is selected.
struct ReportFields {
    std::string address;
    int searchType = 0;
    std::string server;
};

// The title, the address, the search type and, for a DNS query, the name server, each on a line; two
// line ends; the result text and a line end.
std::string Report(const ReportFields& fields, const std::string& resultText);

}  // namespace lp::nslookup
