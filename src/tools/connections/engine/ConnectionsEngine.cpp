#include "tools/connections/engine/ConnectionsEngine.h"

#include <algorithm>
#include <chrono>

#include "core/Socket.h"
#include "mib/MibAccess.h"
#include "tools/connections/engine/ConnectionsText.h"

namespace lp::connections {
namespace {

using mib::Oid;

// Puts a column's value into its row.
using Fill = void (*)(Connection& row, const mib::Value& value);

void FillState(Connection& row, const mib::Value& value) {
    row.state = static_cast<std::uint32_t>(value.number);
}
void FillLocalAddress(Connection& row, const mib::Value& value) {
    row.localAddress = mib::AddressOf(value);
}
void FillLocalPort(Connection& row, const mib::Value& value) {
    row.localPort = static_cast<std::uint16_t>(value.number);
}
void FillRemoteAddress(Connection& row, const mib::Value& value) {
    row.remoteAddress = mib::AddressOf(value);
}
void FillRemotePort(Connection& row, const mib::Value& value) {
    row.remotePort = static_cast<std::uint16_t>(value.number);
}

// Walks a table from its first column. The first column makes the rows; a later column's value goes to
// the row of the same index, so a value whose row is gone (the table changed between requests) is
// dropped and a row that gets no value keeps that cell empty. The walk ends where the names leave the
// table: a shorter name or another part of the tree. Names come in ascending order, so each column's
// indexes ascend as the rows' do, and one cursor per column pairs them without a search.
std::optional<std::vector<Connection>> Walk(CMibAccess& mib, const Oid& entry,
                                            const std::vector<Fill>& columns, const CancelToken& cancel) {
    const std::size_t columnAt = entry.size();
    std::vector<Connection> rows;
    std::vector<Oid> indexes;
    std::uint32_t lastColumn = 0;
    std::size_t cursor = 0;
    mib::VarBind binding{mib::Join(entry, {1}), {}};
    mib::ErrorStatus status;
    for (;;) {
        if (cancel.IsCancelled()) {
            return std::nullopt;
        }
        if (!mib.GetNext(binding, status)) {
            // Past the last object of the tree: the table is complete.
            if (status.status == mib::kNoSuchName) {
                return rows;
            }
            return std::nullopt;
        }
        if (cancel.IsCancelled()) {
            return std::nullopt;
        }
        if (binding.name.size() <= columnAt || !mib::IsUnder(binding.name, entry)) {
            return rows;
        }
        const std::uint32_t column = binding.name[columnAt];
        if (column == 0 || column > columns.size()) {
            continue;
        }
        const auto indexBegin = binding.name.begin() + static_cast<std::ptrdiff_t>(columnAt) + 1;
        if (column == 1) {
            indexes.emplace_back(indexBegin, binding.name.end());
            rows.emplace_back();
            columns[0](rows.back(), binding.value);
            continue;
        }
        if (column != lastColumn) {
            lastColumn = column;
            cursor = 0;
        }
        const auto before = [&](const Oid& index) {
            return std::lexicographical_compare(index.begin(), index.end(), indexBegin, binding.name.end());
        };
        while (cursor < indexes.size() && before(indexes[cursor])) {
            ++cursor;
        }
        if (cursor < indexes.size() &&
            std::equal(indexes[cursor].begin(), indexes[cursor].end(), indexBegin, binding.name.end())) {
            columns[column - 1](rows[cursor], binding.value);
        }
    }
}

bool Wanted(Protocol protocol, Protocol table) {
    return protocol == Protocol::Both || protocol == table;
}

Connection6 FromSocket(const mib::Socket6Entry& socket, bool tcp) {
    Connection6 row;
    row.localAddress = socket.localAddress;
    row.localPort = socket.localPort;
    if (tcp) {
        row.state = mib::TcpConnState(socket.kernelState);
        row.remoteAddress = socket.remoteAddress;
        row.remotePort = socket.remotePort;
    }
    return row;
}

std::optional<std::vector<Connection6>> Connections6(const std::vector<mib::Socket6Entry>* sockets,
                                                     bool tcp) {
    if (sockets == nullptr) {
        return std::nullopt;
    }
    std::vector<Connection6> rows;
    rows.reserve(sockets->size());
    for (const mib::Socket6Entry& socket : *sockets) {
        rows.push_back(FromSocket(socket, tcp));
    }
    return rows;
}

std::optional<IpAddress> Address(const std::optional<Ipv4>& address) {
    return address ? std::optional(IpAddress::FromV4(*address)) : std::nullopt;
}

std::optional<IpAddress> Address(const std::optional<IpAddress>& address) {
    return address;
}

// Names and shows one table's rows; false when Stop came first.
template <typename Row, typename MakeRow>
bool Show(const std::vector<Row>& rows, const char* protocol, EndPointNames& hosts, MakeRow makeRow,
          const Events& events, const CancelToken& cancel) {
    const ServiceNames services(protocol);
    for (const Row& row : rows) {
        ListRow cells = makeRow(row, hosts, services);
        if (cancel.IsCancelled()) {
            return false;
        }
        if (events.record) {
            events.record({std::string_view(protocol) == "tcp", Address(row.localAddress), row.localPort,
                           Address(row.remoteAddress), row.remotePort, &cells});
        }
        events.row(std::move(cells));
    }
    return true;
}

using RowOf = ListRow (*)(const Connection&, EndPointNames&, const ServiceNames&);
using Row6Of = ListRow (*)(const Connection6&, EndPointNames&, const ServiceNames&);

}  // namespace

std::optional<std::vector<Connection>> WalkTcp(CMibAccess& mib, const CancelToken& cancel) {
    return Walk(mib, mib::oid::kTcpConnEntry,
                {&FillState, &FillLocalAddress, &FillLocalPort, &FillRemoteAddress, &FillRemotePort}, cancel);
}

std::optional<std::vector<Connection>> WalkUdp(CMibAccess& mib, const CancelToken& cancel) {
    return Walk(mib, mib::oid::kUdpEntry, {&FillLocalAddress, &FillLocalPort}, cancel);
}

Outcome Poll(CMibAccess& mib, const Options& options, const Events& events, const CancelToken& cancel) {
    if (!mib.InitAgent()) {
        return Outcome::InitFailed;
    }
    if (cancel.IsCancelled()) {
        return Outcome::Cancelled;
    }
    EndPointNames hosts(cancel);
    const auto failed = [&cancel] { return cancel.IsCancelled() ? Outcome::Cancelled : Outcome::WalkFailed; };
    // A table's rows (nullopt when they could not be read), each named and shown; an outcome ends the poll.
    const auto table = [&](const auto& rows, const char* protocol, auto makeRow) -> std::optional<Outcome> {
        if (!rows) {
            return failed();
        }
        if (!Show(*rows, protocol, hosts, makeRow, events, cancel)) {
            return Outcome::Cancelled;
        }
        return std::nullopt;
    };
    const bool tcp = Wanted(options.protocol, Protocol::Tcp);
    const bool udp = Wanted(options.protocol, Protocol::Udp);
    const bool v4 = options.families.v4;
    const bool v6 = options.families.v6;
    std::optional<Outcome> end;
    if ((v4 && tcp && (end = table(WalkTcp(mib, cancel), "tcp", RowOf(&TcpRow)))) ||
        (v4 && udp && (end = table(WalkUdp(mib, cancel), "udp", RowOf(&UdpRow)))) ||
        (v6 && tcp && (end = table(Tcp6Connections(mib), "tcp", Row6Of(&TcpRow)))) ||
        (v6 && udp && (end = table(Udp6Connections(mib), "udp", Row6Of(&UdpRow))))) {
        return *end;
    }
    return Outcome::Finished;
}

std::optional<std::vector<Connection6>> Tcp6Connections(CMibAccess& mib) {
    return Connections6(mib.Tcp6(), true);
}

std::optional<std::vector<Connection6>> Udp6Connections(CMibAccess& mib) {
    return Connections6(mib.Udp6(), false);
}

Outcome Run(const Options& options, const Events& events, const CancelToken& cancel) {
    for (;;) {
        if (options.repeat) {
            events.row(StartRow());
        }
        CMibAccess mib;
        const Outcome outcome = Poll(mib, options, events, cancel);
        if (outcome != Outcome::Finished || !options.repeat) {
            return outcome;
        }
        if (!SleepFor(Deadline::In(std::chrono::seconds(options.intervalSeconds)), cancel)) {
            return Outcome::Cancelled;
        }
        if (options.clearBetweenPolls && events.clear) {
            events.clear();
        }
    }
}

}  // namespace lp::connections
