// Feeds bytes to the parsers of the kernel's tables and builds the MIB objects from what they find. The
// first byte picks the source: 0 /proc/net/snmp, 1 /proc/net/tcp or udp, 2 a link dump, 3 a route dump,
// 4 a neighbour dump, 5 an address dump; 6 to 9 the IPv6 tables: /proc/net/tcp6, /proc/net/snmp6, a route
// dump, an address or neighbour dump. Whatever the bytes, the objects must come out in strictly increasing
// order, or GetNext would loop or skip, and no prefix may be longer than its family's addresses.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mib/MibTables.h"

namespace {

void CheckOrder(const lp::mib::Entries& entries) {
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (!(entries[i - 1].first < entries[i].first)) {
            __builtin_trap();
        }
    }
}

template <typename Items>
void CheckPrefixes(const Items& items, unsigned widest) {
    for (const auto& item : items) {
        if (item.prefixLength > widest) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    using namespace lp::mib;
    switch (data[0] % 10) {
        case 0:
            CheckOrder(SnmpEntries(ParseProcSnmp(input)));
            break;
        case 1: {
            const auto sockets = ParseProcSockets(input);
            CheckOrder(TcpConnEntries(sockets));
            CheckOrder(UdpEntries(sockets));
            break;
        }
        case 2:
            CheckOrder(InterfaceEntries(ParseLinks(input)));
            break;
        case 3:
            CheckOrder(RouteEntries(ParseRoutes(input)));
            break;
        case 4:
            CheckOrder(ArpEntries(ParseNeighbours(input)));
            break;
        case 5:
            // An address is one of an interface's: its prefix fits IPv4.
            CheckPrefixes(ParseInterfaceAddresses(input), 32);
            break;
        case 6:
            for (const Socket6Entry& socket : ParseProcSockets6(input)) {
                if (socket.localAddress.GetFamily() != lp::IpAddress::Family::V6) {
                    __builtin_trap();
                }
            }
            break;
        case 7:
            for (const auto& [group, counters] : ParseProcSnmp6(input)) {
                if (group.empty() || group.back() != '6' || counters.empty()) {
                    __builtin_trap();
                }
            }
            break;
        case 8:
            CheckPrefixes(ParseRoutes6(input), 128);
            break;
        default:
            CheckPrefixes(ParseInterfaceAddresses6(input), 128);
            for (const Neighbour6& neighbour : ParseNeighbours6(input)) {
                if (neighbour.address.GetFamily() != lp::IpAddress::Family::V6) {
                    __builtin_trap();
                }
            }
            break;
    }
    return 0;
}
