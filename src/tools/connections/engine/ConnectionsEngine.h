#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/CancelToken.h"
#include "core/IpAddress.h"
#include "core/Ipv4.h"
#include "core/ListToText.h"
#include "mib/Families.h"

class CMibAccess;

namespace lp::connections {

// Tool settings, section "NetStat".
inline constexpr int kDefaultRetry = 0;
inline constexpr int kDefaultRetryTime = 5;  // seconds
inline constexpr int kDefaultClearPoll = 0;
inline constexpr int kDefaultProto = 0;

enum class Protocol { Both = 0, Tcp = 1, Udp = 2 };

struct Options {
    Protocol protocol = Protocol::Both;
    mib::Families families;
    bool repeat = false;  // "Refresh every:"
    int intervalSeconds = kDefaultRetryTime;
    bool clearBetweenPolls = false;
};

// One row of tcpConnTable or udpTable as a walk found it, or of the kernel's IPv6 socket tables. A column
// that brought no value for the row's index is left empty rather than borrowed from another row.
template <typename Address>
struct BasicConnection {
    std::optional<std::uint32_t> state;  // tcpConnState; TCP only
    std::optional<Address> localAddress;
    std::optional<std::uint16_t> localPort;
    std::optional<Address> remoteAddress;  // TCP only
    std::optional<std::uint16_t> remotePort;
};
using Connection = BasicConnection<Ipv4>;
using Connection6 = BasicConnection<IpAddress>;

// The table's rows in walk order; nullopt when a GetNext failed or the run was stopped.
std::optional<std::vector<Connection>> WalkTcp(CMibAccess& mib, const CancelToken& cancel);
std::optional<std::vector<Connection>> WalkUdp(CMibAccess& mib, const CancelToken& cancel);

// A shown row with its fields apart, for output that keeps them so (the command line's JSON and CSV).
struct Record {
    bool tcp = true;
    std::optional<IpAddress> localAddress;
    std::optional<std::uint16_t> localPort;
    std::optional<IpAddress> remoteAddress;  // TCP only
    std::optional<std::uint16_t> remotePort;
    const ListRow* row = nullptr;  // the row as shown, for the call only
};

struct Events {
    // Before a poll after the first, when the results are cleared between polls.
    std::function<void()> clear;
    std::function<void(ListRow&&)> row;
    // Before each row of a connection, when set.
    std::function<void(const Record&)> record = {};
};

enum class Outcome {
    Finished,
    Cancelled,
    InitFailed,  // "Could not initialize inetmib1.dll"
    WalkFailed,  // a GetNext failed: the run ends without a word, the rows shown stay
};

// The kernel's IPv6 sockets of one snapshot (/proc/net/tcp6, udp6); nullopt when the table cannot be read.
std::optional<std::vector<Connection6>> Tcp6Connections(CMibAccess& mib);
std::optional<std::vector<Connection6>> Udp6Connections(CMibAccess& mib);

// One poll, or polls every intervalSeconds until Stop when options.repeat is set: the "Start:" row, then
// the TCP rows, then the UDP rows, each end point named by host and service; then the same of IPv6.
Outcome Run(const Options& options, const Events& events, const CancelToken& cancel);
// One poll on the tables of mib.
Outcome Poll(CMibAccess& mib, const Options& options, const Events& events, const CancelToken& cancel);

}  // namespace lp::connections
