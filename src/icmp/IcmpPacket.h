#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/IpAddress.h"
#include "core/Ipv4.h"

namespace lp {

// ICMP message types this service sends or accepts as an answer (RFC 792).
inline constexpr std::uint8_t kIcmpEchoReply = 0;
inline constexpr std::uint8_t kIcmpDestUnreachable = 3;
inline constexpr std::uint8_t kIcmpEchoRequest = 8;
inline constexpr std::uint8_t kIcmpTimeExceeded = 11;
inline constexpr std::uint8_t kIcmpParameterProblem = 12;
inline constexpr std::size_t kIcmpHeaderSize = 8;

// The same for ICMPv6 (RFC 4443), whose header has the same layout.
inline constexpr std::uint8_t kIcmp6DestUnreachable = 1;
inline constexpr std::uint8_t kIcmp6PacketTooBig = 2;
inline constexpr std::uint8_t kIcmp6TimeExceeded = 3;
inline constexpr std::uint8_t kIcmp6ParameterProblem = 4;
inline constexpr std::uint8_t kIcmp6EchoRequest = 128;
inline constexpr std::uint8_t kIcmp6EchoReply = 129;

// What an answer says, whichever family's type and code carry it.
enum class IcmpAnswerKind : std::uint8_t {
    EchoReply,
    Unreachable,  // the code tells why: net, host, protocol, port, fragmentation needed, prohibited ...
    TimeExceeded,
    ParameterProblem,
    PacketTooBig,  // ICMPv6 only; IPv4 says it as Unreachable with code 4
};

// An answer found in a received packet, before it is matched to a request.
struct IcmpAnswer {
    IcmpAnswerKind kind = IcmpAnswerKind::EchoReply;
    std::uint8_t type = 0;  // as received, of the answer's own family
    std::uint8_t code = 0;
    IpAddress from;  // the host that sent the answer: the destination, or the router for an error
    // Errors only: the destination of the request quoted inside, when the packet shows it.
    std::optional<IpAddress> quotedDestination;
    std::uint16_t identifier = 0;  // of the echo request answered (quoted, for errors)
    std::uint16_t sequence = 0;
    bool checksumOk = true;  // false when a checked ICMP checksum does not add up

    bool IsError() const noexcept { return kind != IcmpAnswerKind::EchoReply; }
};

// The request an answer must belong to.
struct EchoRequestKey {
    IpAddress destination;
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
};

// RFC 1071 one's-complement sum, as it goes into the checksum field (0 for a valid message that
// includes its own checksum).
std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes) noexcept;

// An echo request message (ICMP header with checksum, then the payload).
std::vector<std::uint8_t> BuildEchoRequest(std::uint16_t identifier, std::uint16_t sequence,
                                           std::span<const std::uint8_t> payload);
// An ICMPv6 echo request. Its checksum covers a pseudo-header of both addresses (RFC 4443 2.3), which the
// kernel fills in for every ICMPv6 socket, so the field is left zero.
std::vector<std::uint8_t> BuildEcho6Request(std::uint16_t identifier, std::uint16_t sequence,
                                            std::span<const std::uint8_t> payload);

// A raw ICMP socket's datagram: the IPv4 header (options allowed), then the ICMP message.
std::optional<IcmpAnswer> ParseRawPacket(std::span<const std::uint8_t> packet);
// A raw ICMPv6 socket's datagram: the ICMPv6 message alone (the kernel strips the IPv6 header and has
// checked the checksum), the sender from the address.
std::optional<IcmpAnswer> ParseRaw6Message(std::span<const std::uint8_t> message, const IpAddress& from);

// A datagram ICMP or ICMPv6 socket's ordinary receive: the message only, the sender from the address,
// whose family tells which of the two it is.
std::optional<IcmpAnswer> ParseDatagramPacket(std::span<const std::uint8_t> message, const IpAddress& from);

// An entry of a socket's error queue (IP_RECVERR or IPV6_RECVERR): the bytes of the control message
// (struct sock_extended_err, the offender's sockaddr_in or sockaddr_in6 after it), the entry's payload (the
// start of our own request as sent) and the destination of that request from the entry's address, if given.
std::optional<IcmpAnswer> ParseErrorQueueEntry(std::span<const std::uint8_t> extendedError,
                                               std::span<const std::uint8_t> payload,
                                               std::optional<IpAddress> requestDestination);

// Whether the answer belongs to the request: the same identifier and sequence, and for an error, a quoted
// destination equal to the request's.
bool AnswersRequest(const IcmpAnswer& answer, const EchoRequestKey& request) noexcept;

}  // namespace lp
