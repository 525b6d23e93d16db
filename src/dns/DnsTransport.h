#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/CancelToken.h"
#include "core/IpAddress.h"

namespace lp {

// How long one query may wait. Every wait also watches the cancel handle, so a Stop ends it at once.
struct DnsQueryLimits {
    std::chrono::milliseconds attemptWait{10000};  // silence before the query is sent again
    int attempts = 5;
    std::chrono::milliseconds queryWait{90000};  // the whole query, every attempt and send included
    // Datagrams (or messages over TCP) that are not the reply end an attempt after this many, so a flood
    // of them is not read for the whole attempt.
    int straysPerAttempt = 1000;
    // RFC 7766 5: a truncated reply says the answer does not fit a datagram, and a server answers the
    // same question the same way, so after this many the question goes once over TCP instead.
    int truncatedReplies = 1;
    // RFC 5936: a zone transfer is a stream of any length, so it has bounds of its own, said when reached.
    std::size_t transferOctets = 8 * 1024 * 1024;
    std::chrono::milliseconds transferWait{120000};
};

enum class DnsQueryStatus {
    Ok,
    Cancelled,
    NoReply,           // every attempt waited in silence (over TCP: the one attempt)
    BudgetSpent,       // the whole query's time ran out
    Oversize,          // a datagram longer than 512 octets
    SocketError,       // socket, connect, send or receive failed (a refused port among them)
    BadName,           // the name cannot be put in a query; nothing was sent
    NoServer,          // no server, or its name did not resolve; nothing was sent
    Closed,            // the server closed the TCP connection before the whole reply
    TransferTooLarge,  // a zone transfer reached its size limit
    TransferTooLong,   // a zone transfer reached its time limit
    TransferBroken,    // a zone transfer without its leading SOA, or one a message with an error ended
};

// What one exchange with a server brought.
struct DnsExchange {
    DnsQueryStatus status = DnsQueryStatus::NoServer;
    // The reply; every message of a zone transfer, also of one that ended early.
    std::vector<std::vector<std::uint8_t>> messages;
    bool truncated = false;               // a UDP reply came with TC set, so the question went again over TCP
    int error = 0;                        // errno of a SocketError
    std::chrono::milliseconds waited{0};  // from the first send to the end
};

// One query over UDP (RFC 1035 4.2.1: at most 512 octets) and its reply. Messages that are not its reply
// (AnswersQuery) are passed over. After a reply with TC set the same query goes once over TCP to the same
// server (RFC 7766), within the same time, and that reply is the answer.
[[nodiscard]] DnsExchange ExchangeQuery(const IpAddress& server, std::uint16_t port, std::string_view query,
                                        const DnsQueryLimits& limits, const CancelToken& cancel);

// A zone transfer over TCP (RFC 5936): the messages that answer the AXFR query, up to and including the
// one that holds the closing SOA, within the transfer limits.
[[nodiscard]] DnsExchange TransferZone(const IpAddress& server, std::uint16_t port, std::string_view query,
                                       const DnsQueryLimits& limits, const CancelToken& cancel);

}  // namespace lp
