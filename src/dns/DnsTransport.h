#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/CancelToken.h"
#include "core/Ipv4.h"

namespace lp {

// How long one query may wait. Every wait also watches the cancel handle, so a Stop ends it at once.
struct DnsQueryLimits {
    std::chrono::milliseconds attemptWait{10000};  // silence before the query is sent again
    int attempts = 5;
    std::chrono::milliseconds queryWait{90000};  // the whole query, every attempt and send included
    // Datagrams that are not the reply end an attempt after this many, so a flood of them is not read
    // for the whole attempt.
    int straysPerAttempt = 1000;
    // No TCP fallback exists, and a server answers the same query the same way: a few truncated
    // replies in a row are enough to know it will not fit.
    int truncatedReplies = 3;
};

enum class DnsQueryStatus {
    Ok,
    Cancelled,
    NoReply,      // every attempt waited in silence
    BudgetSpent,  // the whole query's time ran out
    Truncated,    // only truncated replies came
    Oversize,     // a datagram longer than 512 octets
    SocketError,  // socket, connect, send or receive failed (a refused port among them)
    BadName,      // the name cannot be put in a query; nothing was sent
    NoServer,     // no server, or its name did not resolve; nothing was sent
};

// Sends one query over UDP and waits for its reply (RFC 1035 4.2.1: at most 512 octets). Datagrams that
// are not a reply to it (too short, a query, another ID) are ignored; a reply with TC set is not
// accepted and the query is sent again.
[[nodiscard]] DnsQueryStatus ExchangeUdp(Ipv4 server, std::uint16_t port, std::string_view query,
                                         const DnsQueryLimits& limits, const CancelToken& cancel,
                                         std::vector<std::uint8_t>& reply);

}  // namespace lp
