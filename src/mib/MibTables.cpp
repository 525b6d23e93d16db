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

Objects::Objects(Entries scalars) : m_scalars(std::move(scalars)) {}

Objects::Objects(Entries scalars, const Oid& entry, std::vector<TableRow> rows)
    : m_scalars(std::move(scalars)), m_entry(entry), m_rows(std::move(rows)) {
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const TableRow& a, const TableRow& b) { return a.instance < b.instance; });
    for (std::size_t i = 1, repeat = 0; i < m_rows.size(); ++i) {
        const Oid& previous = m_rows[i - 1 - repeat].instance;
        if (m_rows[i].instance == previous) {
            ++repeat;
            m_rows[i].instance.push_back(static_cast<std::uint32_t>(repeat));
        } else {
            repeat = 0;
        }
    }
    std::vector<std::uint32_t> columns;
    for (const TableRow& row : m_rows) {
        for (const auto& cell : row.cells) {
            columns.push_back(cell.first);
        }
    }
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    m_cells.reserve(columns.size() * m_rows.size());
    for (const std::uint32_t column : columns) {
        for (std::size_t row = 0; row < m_rows.size(); ++row) {
            const auto& cells = m_rows[row].cells;
            const auto cell = std::find_if(cells.begin(), cells.end(),
                                           [column](const auto& c) { return c.first == column; });
            if (cell != cells.end()) {
                m_cells.push_back(Cell{column, static_cast<std::uint32_t>(row),
                                       static_cast<std::uint32_t>(cell - cells.begin())});
            }
        }
    }
}

std::strong_ordering Objects::Compare(std::size_t position, const Oid& name) const {
    if (position < m_scalars.size()) {
        return m_scalars[position].first <=> name;
    }
    // The name entry.column.instance, compared component by component without being put together.
    const Cell& cell = m_cells[position - m_scalars.size()];
    const Oid& instance = m_rows[cell.row].instance;
    const std::size_t length = m_entry.size() + 1 + instance.size();
    for (std::size_t i = 0; i < length && i < name.size(); ++i) {
        const std::uint32_t component = i < m_entry.size()    ? m_entry[i]
                                        : i == m_entry.size() ? cell.column
                                                              : instance[i - m_entry.size() - 1];
        if (component != name[i]) {
            return component <=> name[i];
        }
    }
    return length <=> name.size();
}

template <typename Before>
std::size_t Objects::FirstNot(Before before) const {
    std::size_t low = 0;
    std::size_t high = Size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (before(middle)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

std::size_t Objects::LowerBound(const Oid& name) const {
    return FirstNot([&](std::size_t position) { return Compare(position, name) < 0; });
}

std::size_t Objects::UpperBound(const Oid& name) const {
    return FirstNot([&](std::size_t position) { return Compare(position, name) <= 0; });
}

void Objects::Fill(std::size_t position, VarBind& binding) const {
    if (position < m_scalars.size()) {
        binding.name = m_scalars[position].first;
        binding.value = m_scalars[position].second;
        return;
    }
    const Cell& cell = m_cells[position - m_scalars.size()];
    const TableRow& row = m_rows[cell.row];
    binding.name.assign(m_entry.begin(), m_entry.end());
    binding.name.push_back(cell.column);
    binding.name.insert(binding.name.end(), row.instance.begin(), row.instance.end());
    binding.value = row.cells[cell.cell].second;
}

Entries Objects::All() const {
    Entries entries;
    entries.reserve(Size());
    VarBind binding;
    for (std::size_t position = 0; position < Size(); ++position) {
        Fill(position, binding);
        entries.emplace_back(binding.name, binding.value);
    }
    return entries;
}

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

Objects InterfaceObjects(const std::vector<Link>& links) {
    Entries scalars;
    scalars.emplace_back(oid::kIfNumber, Number(kInteger, links.size()));
    std::vector<TableRow> rows;
    rows.reserve(links.size());
    for (const Link& link : links) {
        rows.push_back(InterfaceRow(link));
    }
    return Objects(std::move(scalars), oid::kIfEntry, std::move(rows));
}

Objects RouteObjects(const std::vector<Route>& routes) {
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
    return Objects({}, oid::kIpRouteEntry, std::move(rows));
}

Objects ArpObjects(const std::vector<Neighbour>& neighbours) {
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
    return Objects({}, oid::kIpNetToMediaEntry, std::move(rows));
}

Objects TcpConnObjects(const std::vector<SocketEntry>& sockets) {
    std::vector<TableRow> rows;
    rows.reserve(sockets.size());
    for (const SocketEntry& socket : sockets) {
        TableRow row;
        row.instance.reserve(10);
        AppendAddress(row.instance, socket.localAddress);
        row.instance.push_back(socket.localPort);
        AppendAddress(row.instance, socket.remoteAddress);
        row.instance.push_back(socket.remotePort);
        // Emplaced rather than braced: a braced list copies every value, and there is a row per socket.
        row.cells.reserve(5);
        row.cells.emplace_back(1, Number(kInteger, TcpConnState(socket.kernelState)));
        row.cells.emplace_back(2, IpAddress(socket.localAddress));
        row.cells.emplace_back(3, Number(kInteger, socket.localPort));
        row.cells.emplace_back(4, IpAddress(socket.remoteAddress));
        row.cells.emplace_back(5, Number(kInteger, socket.remotePort));
        rows.push_back(std::move(row));
    }
    return Objects({}, oid::kTcpConnEntry, std::move(rows));
}

Objects UdpObjects(const std::vector<SocketEntry>& sockets) {
    std::vector<TableRow> rows;
    rows.reserve(sockets.size());
    for (const SocketEntry& socket : sockets) {
        TableRow row;
        AppendAddress(row.instance, socket.localAddress);
        row.instance.push_back(socket.localPort);
        row.cells.reserve(2);
        row.cells.emplace_back(1, IpAddress(socket.localAddress));
        row.cells.emplace_back(2, Number(kInteger, socket.localPort));
        rows.push_back(std::move(row));
    }
    return Objects({}, oid::kUdpEntry, std::move(rows));
}

Entries InterfaceEntries(const std::vector<Link>& links) {
    return InterfaceObjects(links).All();
}

Entries RouteEntries(const std::vector<Route>& routes) {
    return RouteObjects(routes).All();
}

Entries ArpEntries(const std::vector<Neighbour>& neighbours) {
    return ArpObjects(neighbours).All();
}

Entries TcpConnEntries(const std::vector<SocketEntry>& sockets) {
    return TcpConnObjects(sockets).All();
}

Entries UdpEntries(const std::vector<SocketEntry>& sockets) {
    return UdpObjects(sockets).All();
}

}  // namespace lp::mib
