#pragma once

#include <compare>
#include <utility>
#include <vector>

#include "mib/MibTypes.h"
#include "mib/Netlink.h"
#include "mib/ProcParsers.h"

namespace lp::mib {

// Object identifiers of MIB-II (RFC 1213) that the tables answer.
namespace oid {
inline const Oid kMib2{1, 3, 6, 1, 2, 1};
inline const Oid kIfNumber{1, 3, 6, 1, 2, 1, 2, 1, 0};
inline const Oid kIfEntry{1, 3, 6, 1, 2, 1, 2, 2, 1};
inline const Oid kIp{1, 3, 6, 1, 2, 1, 4};
inline const Oid kIpRouteEntry{1, 3, 6, 1, 2, 1, 4, 21, 1};
inline const Oid kIpNetToMediaEntry{1, 3, 6, 1, 2, 1, 4, 22, 1};
inline const Oid kIcmp{1, 3, 6, 1, 2, 1, 5};
inline const Oid kTcp{1, 3, 6, 1, 2, 1, 6};
inline const Oid kTcpConnEntry{1, 3, 6, 1, 2, 1, 6, 13, 1};
inline const Oid kUdp{1, 3, 6, 1, 2, 1, 7};
inline const Oid kUdpEntry{1, 3, 6, 1, 2, 1, 7, 5, 1};
}  // namespace oid

// tcpConnState values (RFC 1213).
inline constexpr std::uint32_t kTcpClosed = 1;
inline constexpr std::uint32_t kTcpListen = 2;
inline constexpr std::uint32_t kTcpSynSent = 3;
inline constexpr std::uint32_t kTcpSynReceived = 4;
inline constexpr std::uint32_t kTcpEstablished = 5;
inline constexpr std::uint32_t kTcpFinWait1 = 6;
inline constexpr std::uint32_t kTcpFinWait2 = 7;
inline constexpr std::uint32_t kTcpCloseWait = 8;
inline constexpr std::uint32_t kTcpLastAck = 9;
inline constexpr std::uint32_t kTcpClosing = 10;
inline constexpr std::uint32_t kTcpTimeWait = 11;
// The tcpConnState of a Linux socket state (include/net/tcp_states.h); 0 for one MIB-II has no name for.
std::uint32_t TcpConnState(std::uint8_t kernelState);

// Objects in lexicographic order, each with its value.
using Entries = std::vector<std::pair<Oid, Value>>;

// One row of a table: its instance and its cells by column, columns ascending.
struct TableRow {
    Oid instance;
    std::vector<std::pair<std::uint32_t, Value>> cells;
};

// One source's objects in lexicographic order: scalars, then a table's objects column by column, each
// column's rows by instance. A table object's name is made when it is asked for, as building the names of
// every cell of a table of many sockets up front costs more than the walk that reads them. Two rows with
// the same index (sockets sharing a port, routes to one destination) stay apart: a repeated instance gets
// one more component counting its repeats, so no row hides another.
class Objects {
public:
    Objects() = default;
    explicit Objects(Entries scalars);
    // The scalars' names all lie before the table's.
    Objects(Entries scalars, const Oid& entry, std::vector<TableRow> rows);

    std::size_t Size() const { return m_scalars.size() + m_cells.size(); }
    // The object's name against name, in lexicographic order.
    std::strong_ordering Compare(std::size_t position, const Oid& name) const;
    // The position of the first object not before name, and of the first one after it.
    std::size_t LowerBound(const Oid& name) const;
    std::size_t UpperBound(const Oid& name) const;
    // Sets the binding's name and value to the object's.
    void Fill(std::size_t position, VarBind& binding) const;
    Entries All() const;

private:
    struct Cell {
        std::uint32_t column;
        std::uint32_t row;
        std::uint32_t cell;  // within the row's cells
    };
    template <typename Before>
    std::size_t FirstNot(Before before) const;

    Entries m_scalars;
    Oid m_entry;
    std::vector<TableRow> m_rows;
    std::vector<Cell> m_cells;
};

// ip, icmp, tcp and udp scalars (instance .0) from the counters of /proc/net/snmp.
Entries SnmpEntries(const SnmpCounters& counters);
// ifNumber and ifTable, indexed by the interfaces' own indexes.
Entries InterfaceEntries(const std::vector<Link>& links);
// ipRouteTable: the IPv4 unicast routes of the main table, indexed by destination.
Entries RouteEntries(const std::vector<Route>& routes);
// ipNetToMediaTable, indexed by interface and address.
Entries ArpEntries(const std::vector<Neighbour>& neighbours);
// tcpConnTable, indexed by local address and port, remote address and port.
Entries TcpConnEntries(const std::vector<SocketEntry>& sockets);
// udpTable, indexed by local address and port.
Entries UdpEntries(const std::vector<SocketEntry>& sockets);

// The same objects, named when asked for.
Objects InterfaceObjects(const std::vector<Link>& links);
Objects RouteObjects(const std::vector<Route>& routes);
Objects ArpObjects(const std::vector<Neighbour>& neighbours);
Objects TcpConnObjects(const std::vector<SocketEntry>& sockets);
Objects UdpObjects(const std::vector<SocketEntry>& sockets);

}  // namespace lp::mib
