#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mib/Netlink.h"

namespace lp::mib {

// The kernel's own tables, read whole; nullopt with errno's value in error when the source cannot be read.
// Other tools read the interface, neighbour and route tables through these as well.
std::optional<std::string> ReadProcFile(const char* path, int& error);
std::optional<std::vector<Link>> ReadLinks(int& error);
std::optional<std::vector<Route>> ReadRoutes(int& error);
std::optional<std::vector<Neighbour>> ReadNeighbours(int& error);
std::optional<std::vector<InterfaceAddress>> ReadInterfaceAddresses(int& error);
// The route the kernel would take to destination: its interface, its gateway (0 on the link) and type.
std::optional<Route> LookupRoute(Ipv4 destination, int& error);

// The same tables of IPv6. A kernel without IPv6 gives empty ones.
std::optional<std::vector<Route6>> ReadRoutes6(int& error);
std::optional<std::vector<Neighbour6>> ReadNeighbours6(int& error);
std::optional<std::vector<InterfaceAddress6>> ReadInterfaceAddresses6(int& error);
// The kernel's route to an IPv6 destination, its gateway :: on the link.
std::optional<Route6> LookupRoute6(const IpAddress& destination, int& error);

// A source the start-up check could not read: its name for the message and the system error.
struct SourceFailure {
    std::string source;
    int error = 0;
};
// The sources behind the management tables: /proc/net/snmp, /proc/net/tcp, /proc/net/udp and rtnetlink.
std::optional<SourceFailure> CheckTableSources();
// The source of the neighbour (ARP) table: an rtnetlink neighbour dump.
std::optional<SourceFailure> CheckArpSource();

}  // namespace lp::mib
