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

// One poll's walks and rows; Finished when it went through.
Outcome Poll(const Options& options, const Events& events, const CancelToken& cancel) {
    CMibAccess mib;
    if (!mib.InitAgent()) {
        return Outcome::InitFailed;
    }
    if (cancel.IsCancelled()) {
        return Outcome::Cancelled;
    }
    EndPointNames hosts(cancel);
    const auto failed = [&cancel] { return cancel.IsCancelled() ? Outcome::Cancelled : Outcome::WalkFailed; };
    if (Wanted(options.protocol, Protocol::Tcp)) {
        const auto rows = WalkTcp(mib, cancel);
        if (!rows) {
            return failed();
        }
        const ServiceNames services("tcp");
        for (const Connection& row : *rows) {
            ListRow cells = TcpRow(row, hosts, services);
            if (cancel.IsCancelled()) {
                return Outcome::Cancelled;
            }
            events.row(std::move(cells));
        }
    }
    if (Wanted(options.protocol, Protocol::Udp)) {
        const auto rows = WalkUdp(mib, cancel);
        if (!rows) {
            return failed();
        }
        const ServiceNames services("udp");
        for (const Connection& row : *rows) {
            ListRow cells = UdpRow(row, hosts, services);
            if (cancel.IsCancelled()) {
                return Outcome::Cancelled;
            }
            events.row(std::move(cells));
        }
    }
    return Outcome::Finished;
}

}  // namespace

std::optional<std::vector<Connection>> WalkTcp(CMibAccess& mib, const CancelToken& cancel) {
    return Walk(mib, mib::oid::kTcpConnEntry,
                {&FillState, &FillLocalAddress, &FillLocalPort, &FillRemoteAddress, &FillRemotePort}, cancel);
}

std::optional<std::vector<Connection>> WalkUdp(CMibAccess& mib, const CancelToken& cancel) {
    return Walk(mib, mib::oid::kUdpEntry, {&FillLocalAddress, &FillLocalPort}, cancel);
}

Outcome Run(const Options& options, const Events& events, const CancelToken& cancel) {
    for (;;) {
        if (options.repeat) {
            events.row(StartRow());
        }
        const Outcome outcome = Poll(options, events, cancel);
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
