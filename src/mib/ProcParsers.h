#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/IpAddress.h"
#include "core/Ipv4.h"

namespace lp::mib {

// /proc/net/snmp: for each protocol ("Ip", "Icmp", "Tcp", "Udp", ...), each counter by its name. The file
// holds pairs of lines, a header of names and a line of values with the same "Proto:" label; a pair
// whose counts differ is left out. Negative values (Tcp MaxConn -1) are kept in two's complement.
using SnmpCounters = std::map<std::string, std::map<std::string, std::uint64_t>, std::less<>>;
SnmpCounters ParseProcSnmp(std::string_view bytes);

// One line of /proc/net/tcp or /proc/net/udp.
struct SocketEntry {
    Ipv4 localAddress = 0;  // host order
    std::uint16_t localPort = 0;
    Ipv4 remoteAddress = 0;
    std::uint16_t remotePort = 0;
    std::uint8_t kernelState = 0;  // include/net/tcp_states.h (TCP_ESTABLISHED = 1 ...)
};
// Lines that do not have the "sl local rem st" shape are left out.
std::vector<SocketEntry> ParseProcSockets(std::string_view bytes);

// One line of /proc/net/tcp6 or /proc/net/udp6.
struct Socket6Entry {
    IpAddress localAddress = IpAddress::FromV6({});
    std::uint16_t localPort = 0;
    IpAddress remoteAddress = IpAddress::FromV6({});
    std::uint16_t remotePort = 0;
    std::uint8_t kernelState = 0;
};
std::vector<Socket6Entry> ParseProcSockets6(std::string_view bytes);

// /proc/net/snmp6: one "Ip6InReceives 12" line a counter, grouped as ParseProcSnmp groups its counters:
// the name up to and including its first "6" is the group ("Ip6", "Icmp6", "Udp6", "UdpLite6"), the rest
// the counter ("InReceives").
SnmpCounters ParseProcSnmp6(std::string_view bytes);

}  // namespace lp::mib
