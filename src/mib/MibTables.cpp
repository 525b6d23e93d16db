#include "mib/MibTables.h"

#include <linux/if_arp.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>

#include <algorithm>

namespace lp::mib {
namespace {

Value Number(std::uint8_t type, std::uint64_t number) {
    return Value{type, number, {}};
}

Value Octets(std::string octets) {
    return Value{kOctetString, 0, std::move(octets)};
}

Value IpAddress(Ipv4 address) {
    std::string octets(4, '\0');
    for (int i = 0; i < 4; ++i) {
        octets[static_cast<std::size_t>(i)] = static_cast<char>((address >> (24 - 8 * i)) & 0xFF);
    }
    return Value{kIpAddress, 0, std::move(octets)};
}

void AppendAddress(Oid& oid, Ipv4 address) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        oid.push_back((address >> shift) & 0xFF);
    }
}

// One row of a table: its instance and its cells by column, columns ascending.
struct TableRow {
    Oid instance;
    std::vector<std::pair<std::uint32_t, Value>> cells;
};

// A table's objects in MIB order: column by column, each column's rows by instance. Two rows with the same
// index (sockets sharing a port, routes to one destination) stay apart: a repeated instance gets one
// more component counting its repeats, so no row hides another.
void AppendTable(Entries& entries, const Oid& entry, std::vector<TableRow> rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TableRow& a, const TableRow& b) { return a.instance < b.instance; });
    for (std::size_t i = 1, repeat = 0; i < rows.size(); ++i) {
        const Oid& previous = rows[i - 1 - repeat].instance;
        if (rows[i].instance == previous) {
            ++repeat;
            rows[i].instance.push_back(static_cast<std::uint32_t>(repeat));
        } else {
            repeat = 0;
        }
    }
    std::vector<std::uint32_t> columns;
    for (const TableRow& row : rows) {
        for (const auto& cell : row.cells) {
            columns.push_back(cell.first);
        }
    }
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    entries.reserve(entries.size() + columns.size() * rows.size());
    for (const std::uint32_t column : columns) {
        for (TableRow& row : rows) {
            const auto cell = std::find_if(row.cells.begin(), row.cells.end(),
                                           [column](const auto& c) { return c.first == column; });
            if (cell == row.cells.end()) {
                continue;
            }
            Oid name;
            name.reserve(entry.size() + 1 + row.instance.size());
            name.insert(name.end(), entry.begin(), entry.end());
            name.push_back(column);
            name.insert(name.end(), row.instance.begin(), row.instance.end());
            // Each cell is taken once, by its own column.
            entries.emplace_back(std::move(name), std::move(cell->second));
        }
    }
}

struct ScalarSource {
    const char* group;  // /proc/net/snmp label
    const char* name;   // counter name there
    std::uint32_t object;
    std::uint8_t type;
};

// MIB-II scalar objects and the kernel counters behind them, per group.
constexpr ScalarSource kIpScalars[] = {
    {"Ip", "Forwarding", 1, kInteger},      {"Ip", "DefaultTTL", 2, kInteger},
    {"Ip", "InReceives", 3, kCounter},      {"Ip", "InHdrErrors", 4, kCounter},
    {"Ip", "InAddrErrors", 5, kCounter},    {"Ip", "ForwDatagrams", 6, kCounter},
    {"Ip", "InUnknownProtos", 7, kCounter}, {"Ip", "InDiscards", 8, kCounter},
    {"Ip", "InDelivers", 9, kCounter},      {"Ip", "OutRequests", 10, kCounter},
    {"Ip", "OutDiscards", 11, kCounter},    {"Ip", "OutNoRoutes", 12, kCounter},
    {"Ip", "ReasmTimeout", 13, kInteger},   {"Ip", "ReasmReqds", 14, kCounter},
    {"Ip", "ReasmOKs", 15, kCounter},       {"Ip", "ReasmFails", 16, kCounter},
    {"Ip", "FragOKs", 17, kCounter},        {"Ip", "FragFails", 18, kCounter},
    {"Ip", "FragCreates", 19, kCounter},
};
constexpr ScalarSource kIcmpScalars[] = {
    {"Icmp", "InMsgs", 1, kCounter},           {"Icmp", "InErrors", 2, kCounter},
    {"Icmp", "InDestUnreachs", 3, kCounter},   {"Icmp", "InTimeExcds", 4, kCounter},
    {"Icmp", "InParmProbs", 5, kCounter},      {"Icmp", "InSrcQuenchs", 6, kCounter},
    {"Icmp", "InRedirects", 7, kCounter},      {"Icmp", "InEchos", 8, kCounter},
    {"Icmp", "InEchoReps", 9, kCounter},       {"Icmp", "InTimestamps", 10, kCounter},
    {"Icmp", "InTimestampReps", 11, kCounter}, {"Icmp", "InAddrMasks", 12, kCounter},
    {"Icmp", "InAddrMaskReps", 13, kCounter},  {"Icmp", "OutMsgs", 14, kCounter},
    {"Icmp", "OutErrors", 15, kCounter},       {"Icmp", "OutDestUnreachs", 16, kCounter},
    {"Icmp", "OutTimeExcds", 17, kCounter},    {"Icmp", "OutParmProbs", 18, kCounter},
    {"Icmp", "OutSrcQuenchs", 19, kCounter},   {"Icmp", "OutRedirects", 20, kCounter},
    {"Icmp", "OutEchos", 21, kCounter},        {"Icmp", "OutEchoReps", 22, kCounter},
    {"Icmp", "OutTimestamps", 23, kCounter},   {"Icmp", "OutTimestampReps", 24, kCounter},
    {"Icmp", "OutAddrMasks", 25, kCounter},    {"Icmp", "OutAddrMaskReps", 26, kCounter},
};
constexpr ScalarSource kTcpScalars[] = {
    {"Tcp", "RtoAlgorithm", 1, kInteger}, {"Tcp", "RtoMin", 2, kInteger},
    {"Tcp", "RtoMax", 3, kInteger},       {"Tcp", "MaxConn", 4, kInteger},
    {"Tcp", "ActiveOpens", 5, kCounter},  {"Tcp", "PassiveOpens", 6, kCounter},
    {"Tcp", "AttemptFails", 7, kCounter}, {"Tcp", "EstabResets", 8, kCounter},
    {"Tcp", "CurrEstab", 9, kGauge},      {"Tcp", "InSegs", 10, kCounter},
    {"Tcp", "OutSegs", 11, kCounter},     {"Tcp", "RetransSegs", 12, kCounter},
    {"Tcp", "InErrs", 14, kCounter},      {"Tcp", "OutRsts", 15, kCounter},
};
constexpr ScalarSource kUdpScalars[] = {
    {"Udp", "InDatagrams", 1, kCounter},
    {"Udp", "NoPorts", 2, kCounter},
    {"Udp", "InErrors", 3, kCounter},
    {"Udp", "OutDatagrams", 4, kCounter},
};

template <std::size_t N>
void AppendScalars(Entries& entries, const SnmpCounters& counters, const Oid& group,
                   const ScalarSource (&sources)[N]) {
    for (const ScalarSource& source : sources) {
        const auto found = counters.find(source.group);
        if (found == counters.end()) {
            continue;
        }
        const auto counter = found->second.find(source.name);
        if (counter != found->second.end()) {
            entries.emplace_back(Join(group, {source.object, 0}), Number(source.type, counter->second));
        }
    }
}

std::uint32_t IfType(std::uint16_t type) {
    switch (type) {
        case ARPHRD_ETHER:
            return 6;  // ethernetCsmacd
        case ARPHRD_LOOPBACK:
            return 24;  // softwareLoopback
        case ARPHRD_PPP:
            return 23;  // ppp
        default:
            return 1;  // other
    }
}

std::uint32_t IfOperStatus(const Link& link) {
    if (link.operState == IF_OPER_UP) {
        return 1;
    }
    // Loopback and many virtual links never report an operational state; running is the best they say.
    if (link.operState == IF_OPER_UNKNOWN && (link.flags & IFF_RUNNING) != 0) {
        return 1;
    }
    return link.operState == IF_OPER_TESTING ? 3 : 2;
}

TableRow InterfaceRow(const Link& link) {
    const LinkStats& s = link.stats;
    // RFC 1213 gives an interface without a hardware address (loopback) a zero-length ifPhysAddress.
    std::string physical = link.type == ARPHRD_LOOPBACK ? std::string() : link.address;
    // Linux counts received multicast among all packets received and does not count multicast sent.
    const std::uint64_t inUnicast = s.rxPackets >= s.multicast ? s.rxPackets - s.multicast : 0;
    return TableRow{{link.index},
                    {{1, Number(kInteger, link.index)},
                     {2, Octets(link.name)},
                     {3, Number(kInteger, IfType(link.type))},
                     {4, Number(kInteger, link.mtu)},
                     {5, Number(kGauge, 0)},
                     {6, Octets(std::move(physical))},
                     {7, Number(kInteger, (link.flags & IFF_UP) != 0 ? 1 : 2)},
                     {8, Number(kInteger, IfOperStatus(link))},
                     {10, Number(kCounter, s.rxBytes)},
                     {11, Number(kCounter, inUnicast)},
                     {12, Number(kCounter, s.multicast)},
                     {13, Number(kCounter, s.rxDropped)},
                     {14, Number(kCounter, s.rxErrors)},
                     {15, Number(kCounter, s.rxNoHandler)},
                     {16, Number(kCounter, s.txBytes)},
                     {17, Number(kCounter, s.txPackets)},
                     {18, Number(kCounter, 0)},
                     {19, Number(kCounter, s.txDropped)},
                     {20, Number(kCounter, s.txErrors)}}};
}

Ipv4 MaskOf(std::uint8_t prefixLength) {
    return prefixLength == 0 ? 0 : ~Ipv4{0} << (32 - prefixLength);
}

std::uint32_t RouteProto(std::uint8_t protocol) {
    switch (protocol) {
        case RTPROT_KERNEL:
            return 2;  // local
        case RTPROT_BOOT:
        case RTPROT_STATIC:
            return 3;  // netmgmt
        default:
            return 1;  // other
    }
}

std::uint32_t ArpType(std::uint16_t state) {
    if ((state & (NUD_PERMANENT | NUD_NOARP)) != 0) {
        return 4;  // static
    }
    if ((state & (NUD_FAILED | NUD_INCOMPLETE)) != 0) {
        return 2;  // invalid
    }
    return 3;  // dynamic
}

}  // namespace

std::uint32_t TcpConnState(std::uint8_t kernelState) {
    switch (kernelState) {
        case 1:
            return kTcpEstablished;
        case 2:
            return kTcpSynSent;
        case 3:
        case 12:  // TCP_NEW_SYN_RECV: a request socket still in the handshake
            return kTcpSynReceived;
        case 4:
            return kTcpFinWait1;
        case 5:
            return kTcpFinWait2;
        case 6:
            return kTcpTimeWait;
        case 7:
            return kTcpClosed;
        case 8:
            return kTcpCloseWait;
        case 9:
            return kTcpLastAck;
        case 10:
            return kTcpListen;
        case 11:
            return kTcpClosing;
        default:
            return 0;
    }
}

Entries SnmpEntries(const SnmpCounters& counters) {
    Entries entries;
    AppendScalars(entries, counters, oid::kIp, kIpScalars);
    // ipRoutingDiscards counts valid routes dropped for want of memory; Linux never drops one that way
    // and keeps no such counter.
    entries.emplace_back(Join(oid::kIp, {23, 0}), Number(kCounter, 0));
    AppendScalars(entries, counters, oid::kIcmp, kIcmpScalars);
    AppendScalars(entries, counters, oid::kTcp, kTcpScalars);
    AppendScalars(entries, counters, oid::kUdp, kUdpScalars);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

Entries InterfaceEntries(const std::vector<Link>& links) {
    Entries entries;
    entries.emplace_back(oid::kIfNumber, Number(kInteger, links.size()));
    std::vector<TableRow> rows;
    rows.reserve(links.size());
    for (const Link& link : links) {
        rows.push_back(InterfaceRow(link));
    }
    AppendTable(entries, oid::kIfEntry, std::move(rows));
    return entries;
}

Entries RouteEntries(const std::vector<Route>& routes) {
    std::vector<TableRow> rows;
    for (const Route& route : routes) {
        // What `ip route` lists: the main table's unicast routes.
        if (route.table != RT_TABLE_MAIN || route.type != RTN_UNICAST) {
            continue;
        }
        const Ipv4 mask = MaskOf(route.prefixLength);
        TableRow row;
        AppendAddress(row.instance, route.destination & mask);
        row.cells = {{1, IpAddress(route.destination & mask)},
                     {2, Number(kInteger, route.ifIndex)},
                     {3, Number(kInteger, route.metric)},
                     {7, IpAddress(route.gateway)},
                     {8, Number(kInteger, route.gateway == 0 ? 3 : 4)},  // direct, indirect
                     {9, Number(kInteger, RouteProto(route.protocol))},
                     {11, IpAddress(mask)}};
        rows.push_back(std::move(row));
    }
    Entries entries;
    AppendTable(entries, oid::kIpRouteEntry, std::move(rows));
    return entries;
}

Entries ArpEntries(const std::vector<Neighbour>& neighbours) {
    std::vector<TableRow> rows;
    for (const Neighbour& neighbour : neighbours) {
        TableRow row;
        row.instance.push_back(neighbour.ifIndex);
        AppendAddress(row.instance, neighbour.address);
        row.cells = {{1, Number(kInteger, neighbour.ifIndex)},
                     {2, Octets(neighbour.hardwareAddress)},
                     {3, IpAddress(neighbour.address)},
                     {4, Number(kInteger, ArpType(neighbour.state))}};
        rows.push_back(std::move(row));
    }
    Entries entries;
    AppendTable(entries, oid::kIpNetToMediaEntry, std::move(rows));
    return entries;
}

Entries TcpConnEntries(const std::vector<SocketEntry>& sockets) {
    std::vector<TableRow> rows;
    rows.reserve(sockets.size());
    for (const SocketEntry& socket : sockets) {
        TableRow row;
        row.instance.reserve(10);
        AppendAddress(row.instance, socket.localAddress);
        row.instance.push_back(socket.localPort);
        AppendAddress(row.instance, socket.remoteAddress);
        row.instance.push_back(socket.remotePort);
        row.cells = {{1, Number(kInteger, TcpConnState(socket.kernelState))},
                     {2, IpAddress(socket.localAddress)},
                     {3, Number(kInteger, socket.localPort)},
                     {4, IpAddress(socket.remoteAddress)},
                     {5, Number(kInteger, socket.remotePort)}};
        rows.push_back(std::move(row));
    }
    Entries entries;
    AppendTable(entries, oid::kTcpConnEntry, std::move(rows));
    return entries;
}

Entries UdpEntries(const std::vector<SocketEntry>& sockets) {
    std::vector<TableRow> rows;
    rows.reserve(sockets.size());
    for (const SocketEntry& socket : sockets) {
        TableRow row;
        AppendAddress(row.instance, socket.localAddress);
        row.instance.push_back(socket.localPort);
        row.cells = {{1, IpAddress(socket.localAddress)}, {2, Number(kInteger, socket.localPort)}};
        rows.push_back(std::move(row));
    }
    Entries entries;
    AppendTable(entries, oid::kUdpEntry, std::move(rows));
    return entries;
}

}  // namespace lp::mib
