#include "icmp/IcmpPacket.h"

#include <linux/errqueue.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstddef>

#include "icmp/WireReader.h"

namespace lp {
namespace {

// The reader walks struct sock_extended_err field by field; these pin the layout it assumes.
static_assert(sizeof(sock_extended_err) == 16);
static_assert(offsetof(sock_extended_err, ee_origin) == 4);
static_assert(offsetof(sock_extended_err, ee_info) == 8);

constexpr std::uint8_t kProtocolIcmp = 1;
constexpr std::size_t kMinIpHeader = 20;

struct IpHeader {
    std::size_t headerLength = 0;
    std::size_t totalLength = 0;
    std::uint8_t protocol = 0;
    Ipv4 source = 0;
    Ipv4 destination = 0;
};

// RFC 791: version 4 and an IHL of at least 5 words; the options it announces must be there to skip.
std::optional<IpHeader> ReadIpHeader(WireReader& r) {
    const std::size_t available = r.Remaining();
    const std::uint8_t versionIhl = r.U8();
    IpHeader h;
    h.headerLength = static_cast<std::size_t>(versionIhl & 0x0F) * 4;
    r.Skip(1);  // type of service
    h.totalLength = r.Be16();
    r.Skip(5);  // identification, flags and fragment offset, time-to-live
    h.protocol = r.U8();
    r.Skip(2);  // header checksum
    h.source = r.Be32();
    h.destination = r.Be32();
    if (!r.Ok() || versionIhl >> 4 != 4 || h.headerLength < kMinIpHeader || h.headerLength > available) {
        return std::nullopt;
    }
    r.Skip(h.headerLength - kMinIpHeader);
    return h;
}

bool IsErrorType(std::uint8_t type) {
    return type == kIcmpDestUnreachable || type == kIcmpTimeExceeded || type == kIcmpParameterProblem;
}

// The start of our echo request inside an error: RFC 792 guarantees the first 64 bits of its data,
// which is the whole ICMP header.
bool ReadQuotedEcho(WireReader& r, IcmpAnswer& answer) {
    const std::uint8_t type = r.U8();
    const std::uint8_t code = r.U8();
    r.Skip(2);  // checksum
    answer.identifier = r.Be16();
    answer.sequence = r.Be16();
    return r.Ok() && type == kIcmpEchoRequest && code == 0;
}

// An error quotes the IP header of the offending datagram (with its options) and its first 8 bytes.
bool ReadQuotedDatagram(WireReader& r, IcmpAnswer& answer) {
    const auto quoted = ReadIpHeader(r);
    if (!quoted || quoted->protocol != kProtocolIcmp) {
        return false;
    }
    answer.quotedDestination = quoted->destination;
    return ReadQuotedEcho(r, answer);
}

std::optional<IcmpAnswer> ReadIcmpMessage(std::span<const std::uint8_t> message, Ipv4 from,
                                          bool allowErrors) {
    WireReader r(message);
    IcmpAnswer answer;
    answer.from = from;
    answer.type = r.U8();
    answer.code = r.U8();
    r.Skip(2);  // checksum, verified over the whole message below
    if (!r.Ok()) {
        return std::nullopt;
    }
    answer.checksumOk = InternetChecksum(message) == 0;
    if (answer.type == kIcmpEchoReply) {
        answer.identifier = r.Be16();
        answer.sequence = r.Be16();
        return r.Ok() ? std::optional(answer) : std::nullopt;
    }
    if (!allowErrors || !IsErrorType(answer.type)) {
        return std::nullopt;
    }
    r.Skip(4);  // unused, pointer or next-hop MTU, and RFC 4884 length
    if (!ReadQuotedDatagram(r, answer)) {
        return std::nullopt;
    }
    return answer;
}

}  // namespace

std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes) noexcept {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    }
    if (i < bytes.size()) {
        sum += static_cast<std::uint32_t>(bytes[i] << 8);
    }
    while (sum >> 16 != 0) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

std::vector<std::uint8_t> BuildEchoRequest(std::uint16_t identifier, std::uint16_t sequence,
                                           std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> message(kIcmpHeaderSize + payload.size());
    message[0] = kIcmpEchoRequest;
    message[4] = static_cast<std::uint8_t>(identifier >> 8);
    message[5] = static_cast<std::uint8_t>(identifier);
    message[6] = static_cast<std::uint8_t>(sequence >> 8);
    message[7] = static_cast<std::uint8_t>(sequence);
    std::copy(payload.begin(), payload.end(), message.begin() + kIcmpHeaderSize);
    const std::uint16_t checksum = InternetChecksum(message);
    message[2] = static_cast<std::uint8_t>(checksum >> 8);
    message[3] = static_cast<std::uint8_t>(checksum);
    return message;
}

std::optional<IcmpAnswer> ParseRawPacket(std::span<const std::uint8_t> packet) {
    WireReader r(packet);
    const auto ip = ReadIpHeader(r);
    // The total length bounds the ICMP message; anything past it is link padding.
    if (!ip || ip->protocol != kProtocolIcmp || ip->totalLength < ip->headerLength ||
        ip->totalLength > packet.size()) {
        return std::nullopt;
    }
    return ReadIcmpMessage(packet.subspan(ip->headerLength, ip->totalLength - ip->headerLength), ip->source,
                           true);
}

std::optional<IcmpAnswer> ParseDatagramPacket(std::span<const std::uint8_t> message, Ipv4 from) {
    // The kernel hands a datagram ICMP socket only echo replies; errors come through the error queue.
    return ReadIcmpMessage(message, from, false);
}

std::optional<IcmpAnswer> ParseErrorQueueEntry(std::span<const std::uint8_t> extendedError,
                                               std::span<const std::uint8_t> payload,
                                               std::optional<Ipv4> requestDestination) {
    WireReader r(extendedError);
    r.Skip(4);  // ee_errno: the errno the kernel derived from type and code
    const auto origin = r.U8();
    IcmpAnswer answer;
    answer.type = r.U8();
    answer.code = r.U8();
    r.Skip(9);  // ee_pad, ee_info, ee_data
    // SO_EE_OFFENDER: the sockaddr_in of the router that sent the error follows the structure.
    const auto family = r.Native<sa_family_t>();
    r.Skip(2);  // port
    answer.from = r.Be32();
    // Local errors (SO_EE_ORIGIN_LOCAL) have no sender and answer nothing.
    if (!r.Ok() || origin != SO_EE_ORIGIN_ICMP || family != AF_INET || !IsErrorType(answer.type)) {
        return std::nullopt;
    }
    answer.quotedDestination = requestDestination;
    WireReader quoted(payload);
    if (!ReadQuotedEcho(quoted, answer)) {
        return std::nullopt;
    }
    return answer;
}

bool AnswersRequest(const IcmpAnswer& answer, const EchoRequestKey& request) noexcept {
    if (!answer.checksumOk || answer.identifier != request.identifier ||
        answer.sequence != request.sequence) {
        return false;
    }
    return !answer.IsError() || answer.quotedDestination == request.destination;
}

}  // namespace lp
