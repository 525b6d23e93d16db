#pragma once

namespace lp::mib {

// The start-up check's message (numbers 1 for the tables, 2 for the ARP table): the source that could
// not be read and the system error.
inline constexpr const char* kUnableToLoad =
    "Unable to load %1!s! Error Code %2!d!\nSome Linkprobe tools will be unavailable. Please check your "
    "Operating System's network installation.";
inline constexpr unsigned kTablesMessage = 1;
inline constexpr unsigned kArpMessage = 2;
// A run whose InitAgent failed.
inline constexpr const char* kCouldNotInitialize = "Could not initialize inetmib1.dll";
// A Get that failed: error status, then error index.
inline constexpr const char* kSnmpError = "SNMP Error Status = %d Index = %d";

}  // namespace lp::mib
