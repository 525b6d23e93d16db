#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dns/DnsConfig.h"
#include "mib/Families.h"
#include "mib/Netlink.h"
#include "tools/arpscan/engine/InterfaceInfo.h"

namespace lp::netipinfo {

inline constexpr const char* kTitle = "Local computer IP Network Information";

// The sections a run prints, in their fixed order.
struct Sections {
    bool adapters = false;
    bool interfaces = false;
    bool parameters = false;
    bool sockets = false;
    bool arp = false;
};

// The global parameters of the machine.
struct NetworkParams {
    std::string hostName;
    std::string domainName;
    std::vector<std::string> dnsServers;
    bool routing = false;
};

// What the system says about itself, read once per run; a source that could not be read keeps its
// errno value (0: read) so that its section says so.
struct Snapshot {
    std::vector<mib::Link> links;
    int linksError = 0;
    std::vector<mib::InterfaceAddress> addresses;
    std::vector<mib::InterfaceAddress6> addresses6;
    std::vector<mib::Route> routes;
    std::map<std::uint32_t, std::string> dhcpServers;  // by link index, where a lease file names one
    std::vector<arpscan::InterfaceRow> interfaces;
    int interfacesError = 0;
    NetworkParams params;
    std::vector<mib::Neighbour> neighbours;
    int neighboursError = 0;
    std::string kernelRelease;
};

// The running system's snapshot, with the sections' sources read only when they are asked for.
Snapshot ReadSnapshot(const Sections& sections, const DnsPaths& paths = DnsPaths());

// The result text of the chosen sections, from one snapshot. One family leaves out the other's adapter
// addresses (and, for IPv6, the IPv4 gateways and the ARP table, which are IPv4's own).
std::string Format(const Sections& sections, const Snapshot& snapshot, mib::Families families = {});

// The local domain as resolv.conf(5) gives it: of its "domain" and "search" lines the last one (the first
// domain of a search list); without either, what follows the first dot of the host name.
std::string LocalDomain(std::string_view resolvConf, std::string_view hostName);

// The page title, an empty line and the result text.
std::string Report(const std::string& resultText);

}  // namespace lp::netipinfo
