#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/CancelToken.h"
#include "core/Ipv4.h"

namespace lp {

// How long one query may wait. A wait is made of short polls so that a Stop is seen at once.
struct DnsQueryLimits {
    int pollMs = 10;
    int pollsPerAttempt = 1000;  // about 10 s of silence before the query is sent again
    int attempts = 5;
    int budget = 9000;  // polls that time out, over the whole query (about 90 s)
    // No TCP fallback exists, and a server answers the same query the same way: a few truncated
    // replies in a row are enough to know it will not fit.
    int truncatedReplies = 3;
};

enum class DnsQueryStatus {
    Ok,
    Cancelled,
    NoReply,      // every attempt waited in silence
    BudgetSpent,  // the time-out budget ran out
    Truncated,    // only truncated replies came
    Oversize,     // a datagram longer than 512 octets
    SocketError,  // socket, connect, send or receive failed (a refused port among them)
    BadName,      // the name cannot be put in a query; nothing was sent
    NoServer,     // no server, or its name did not resolve; nothing was sent
};

// Sends one query over UDP and waits for its reply (RFC 1035 4.2.1: at most 512 octets). Datagrams that
// are not a reply to it (too short, a query, another ID) are ignored; a reply with TC set is not
// accepted and the query is sent again.
DnsQueryStatus ExchangeUdp(Ipv4 server, std::uint16_t port, std::string_view query,
                           const DnsQueryLimits& limits, const CancelToken& cancel,
                           std::vector<std::uint8_t>& reply);

}  // namespace lp
