#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mib/Netlink.h"

namespace lp::arpscan {

// An interface as the local tools print it: the figures of the interface table, in the platform's terms
// (interface type numbers of RFC 1213, operational status 0 "Non-operational" to 5 "Operational").
struct InterfaceRow {
    std::uint32_t index = 0;
    std::string description;
    std::uint32_t type = 1;
    std::uint32_t mtu = 0;
    std::uint64_t speed = 0;  // bits per second
    std::string physical;     // hardware address octets
    std::uint32_t adminStatus = 2;
    std::uint32_t operStatus = 0;
    std::uint64_t outOctets = 0;
    std::uint64_t inOctets = 0;
    std::uint64_t outUnicast = 0;
    std::uint64_t inUnicast = 0;
    std::uint64_t outNonUnicast = 0;
    std::uint64_t inNonUnicast = 0;
    std::uint64_t outDiscards = 0;
    std::uint64_t inDiscards = 0;
    std::uint64_t outErrors = 0;
    std::uint64_t inErrors = 0;
    std::uint64_t inUnknownProtocols = 0;
    std::uint64_t outQueueLength = 0;
};

// The row of a kernel link; speedMbps as /sys/class/net/NAME/speed gives it (negative: unknown).
InterfaceRow RowOf(const mib::Link& link, long long speedMbps);
// The system's interfaces in index order, or the one of an index; nullopt (with errno's value) when the
// kernel's table cannot be read or holds no such interface.
std::optional<std::vector<InterfaceRow>> ReadInterfaceTable(int& error);
std::optional<InterfaceRow> ReadInterface(std::uint32_t index);

// The octets as "%2.2X" pairs joined by "-".
std::string PhysicalText(std::string_view octets);
// "Type: Ethernet" and its kin; empty for a type without a text.
std::string TypeText(std::uint32_t type);

// A line and CR LF; a heading is an empty line, the heading and an empty line.
void AppendLine(std::string& text, std::string_view line);
void AppendHeading(std::string& text, std::string_view heading);
// The description, type, MTU, speed, address, statuses and the Send / Receive counter block.
void AppendInterfaceLines(std::string& text, const InterfaceRow& row);

}  // namespace lp::arpscan
