#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/Ipv4.h"

namespace lp {

// ICMP message types this service sends or accepts as an answer (RFC 792).
inline constexpr std::uint8_t kIcmpEchoReply = 0;
inline constexpr std::uint8_t kIcmpDestUnreachable = 3;
inline constexpr std::uint8_t kIcmpEchoRequest = 8;
inline constexpr std::uint8_t kIcmpTimeExceeded = 11;
inline constexpr std::uint8_t kIcmpParameterProblem = 12;
inline constexpr std::size_t kIcmpHeaderSize = 8;

// An answer found in a received packet, before it is matched to a request.
struct IcmpAnswer {
    std::uint8_t type = 0;
    std::uint8_t code = 0;
    Ipv4 from = 0;  // the host that sent the answer: the destination, or the router for an error
    // Errors only: the destination of the request quoted inside, when the packet shows it.
    std::optional<Ipv4> quotedDestination;
    std::uint16_t identifier = 0;  // of the echo request answered (quoted, for errors)
    std::uint16_t sequence = 0;
    bool checksumOk = true;  // false when a checked ICMP checksum does not add up

    bool IsError() const noexcept { return type != kIcmpEchoReply; }
};

// The request an answer must belong to.
struct EchoRequestKey {
    Ipv4 destination = 0;
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
};

// RFC 1071 one's-complement sum, as it goes into the checksum field (0 for a valid message that
// includes its own checksum).
std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes) noexcept;

// An echo request message (ICMP header with checksum, then the payload).
std::vector<std::uint8_t> BuildEchoRequest(std::uint16_t identifier, std::uint16_t sequence,
                                           std::span<const std::uint8_t> payload);

// A raw ICMP socket's datagram: the IPv4 header (options allowed), then the ICMP message.
std::optional<IcmpAnswer> ParseRawPacket(std::span<const std::uint8_t> packet);

// A datagram ICMP socket's ordinary receive: the ICMP message only, the sender from the address.
std::optional<IcmpAnswer> ParseDatagramPacket(std::span<const std::uint8_t> message, Ipv4 from);

// An entry of a socket's error queue (IP_RECVERR): the bytes of the IP_RECVERR control message
// (struct sock_extended_err, the offender's sockaddr_in after it), the entry's payload (the start of our
// own request as sent) and the destination of that request from the entry's address, if given.
std::optional<IcmpAnswer> ParseErrorQueueEntry(std::span<const std::uint8_t> extendedError,
                                               std::span<const std::uint8_t> payload,
                                               std::optional<Ipv4> requestDestination);

// Whether the answer belongs to the request: the same identifier and sequence, and for an error, a quoted
// destination equal to the request's.
bool AnswersRequest(const IcmpAnswer& answer, const EchoRequestKey& request) noexcept;

}  // namespace lp
