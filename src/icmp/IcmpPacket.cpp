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
constexpr std::uint8_t kProtocolIcmp6 = 58;
constexpr std::size_t kMinIpHeader = 20;
constexpr std::size_t kIp6HeaderSize = 40;
// Extension headers our own request can carry when it leaves in fragments; a walk through more is no
// packet of ours.
constexpr int kMaxExtensionHeaders = 8;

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

IpAddress ReadV6Address(WireReader& r) {
    IpAddress::V6Bytes bytes{};
    for (auto& b : bytes) {
        b = r.U8();
    }
    return IpAddress::FromV6(bytes);
}

std::optional<IcmpAnswerKind> KindOf(std::uint8_t type) {
    switch (type) {
        case kIcmpEchoReply:
            return IcmpAnswerKind::EchoReply;
        case kIcmpDestUnreachable:
            return IcmpAnswerKind::Unreachable;
        case kIcmpTimeExceeded:
            return IcmpAnswerKind::TimeExceeded;
        case kIcmpParameterProblem:
            return IcmpAnswerKind::ParameterProblem;
        default:
            return std::nullopt;
    }
}

std::optional<IcmpAnswerKind> KindOf6(std::uint8_t type) {
    switch (type) {
        case kIcmp6EchoReply:
            return IcmpAnswerKind::EchoReply;
        case kIcmp6DestUnreachable:
            return IcmpAnswerKind::Unreachable;
        case kIcmp6PacketTooBig:
            return IcmpAnswerKind::PacketTooBig;
        case kIcmp6TimeExceeded:
            return IcmpAnswerKind::TimeExceeded;
        case kIcmp6ParameterProblem:
            return IcmpAnswerKind::ParameterProblem;
        default:
            return std::nullopt;
    }
}

// The start of our echo request inside an error: RFC 792 and RFC 4443 2.4 (c) guarantee at least its
// first 64 bits, which is the whole ICMP header.
bool ReadQuotedEcho(WireReader& r, IcmpAnswer& answer, std::uint8_t requestType) {
    const std::uint8_t type = r.U8();
    const std::uint8_t code = r.U8();
    r.Skip(2);  // checksum
    answer.identifier = r.Be16();
    answer.sequence = r.Be16();
    return r.Ok() && type == requestType && code == 0;
}

// An error quotes the IP header of the offending datagram (with its options) and its first 8 bytes.
bool ReadQuotedDatagram(WireReader& r, IcmpAnswer& answer) {
    const auto quoted = ReadIpHeader(r);
    if (!quoted || quoted->protocol != kProtocolIcmp) {
        return false;
    }
    answer.quotedDestination = IpAddress::FromV4(quoted->destination);
    return ReadQuotedEcho(r, answer, kIcmpEchoRequest);
}

// RFC 8200 4: the extension headers between the IPv6 header and the ICMPv6 message. Those with a length
// field (hop-by-hop, routing, destination options) are skipped whole; a fragment header leads on only in
// the first fragment, the one that holds the ICMPv6 header.
bool SkipToIcmp6(WireReader& r, std::uint8_t next) {
    for (int i = 0; i < kMaxExtensionHeaders; ++i) {
        switch (next) {
            case kProtocolIcmp6:
                return r.Ok();
            case 0:     // hop-by-hop options
            case 43:    // routing
            case 60: {  // destination options
                next = r.U8();
                const std::size_t length = (static_cast<std::size_t>(r.U8()) + 1) * 8;
                r.Skip(length - 2);
                break;
            }
            case 44: {  // fragment
                next = r.U8();
                r.Skip(1);
                const std::uint16_t offset = r.Be16() >> 3;
                r.Skip(4);  // identification
                if (offset != 0) {
                    return false;
                }
                break;
            }
            default:
                return false;
        }
        if (!r.Ok()) {
            return false;
        }
    }
    return false;
}

// An ICMPv6 error quotes as much of the offending packet as fits in the minimum MTU: its IPv6 header,
// any extension headers, then our echo request.
bool ReadQuotedDatagram6(WireReader& r, IcmpAnswer& answer) {
    const std::uint8_t version = r.U8() >> 4;
    r.Skip(5);  // traffic class, flow label, payload length
    const std::uint8_t next = r.U8();
    r.Skip(1 + 16);  // hop limit, source
    const IpAddress destination = ReadV6Address(r);
    if (!r.Ok() || version != 6 || !SkipToIcmp6(r, next)) {
        return false;
    }
    answer.quotedDestination = destination;
    return ReadQuotedEcho(r, answer, kIcmp6EchoRequest);
}

std::optional<IcmpAnswer> ReadIcmpMessage(std::span<const std::uint8_t> message, const IpAddress& from,
                                          bool allowErrors) {
    const bool v6 = from.GetFamily() == IpAddress::Family::V6;
    WireReader r(message);
    IcmpAnswer answer;
    answer.from = from;
    answer.type = r.U8();
    answer.code = r.U8();
    r.Skip(2);  // checksum: of IPv4 verified over the whole message below; of IPv6 by the kernel
    const auto kind = v6 ? KindOf6(answer.type) : KindOf(answer.type);
    if (!r.Ok() || !kind) {
        return std::nullopt;
    }
    answer.kind = *kind;
    answer.checksumOk = v6 || InternetChecksum(message) == 0;
    if (answer.kind == IcmpAnswerKind::EchoReply) {
        answer.identifier = r.Be16();
        answer.sequence = r.Be16();
        return r.Ok() ? std::optional(answer) : std::nullopt;
    }
    if (!allowErrors) {
        return std::nullopt;
    }
    r.Skip(4);  // unused, pointer or next-hop MTU, and RFC 4884 length
    if (!(v6 ? ReadQuotedDatagram6(r, answer) : ReadQuotedDatagram(r, answer))) {
        return std::nullopt;
    }
    return answer;
}

// SO_EE_OFFENDER: the router that sent the error, as the sockaddr of its family after the structure.
std::optional<IpAddress> ReadOffender(WireReader& r) {
    const auto family = r.Native<sa_family_t>();
    r.Skip(2);  // port
    if (family == AF_INET) {
        const Ipv4 address = r.Be32();
        return r.Ok() ? std::optional(IpAddress::FromV4(address)) : std::nullopt;
    }
    if (family == AF_INET6) {
        r.Skip(4);  // flow information
        const IpAddress address = ReadV6Address(r);
        return r.Ok() ? std::optional(address) : std::nullopt;
    }
    return std::nullopt;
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

std::vector<std::uint8_t> BuildEcho6Request(std::uint16_t identifier, std::uint16_t sequence,
                                            std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> message = BuildEchoRequest(identifier, sequence, payload);
    message[0] = kIcmp6EchoRequest;
    message[2] = 0;
    message[3] = 0;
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
    return ReadIcmpMessage(packet.subspan(ip->headerLength, ip->totalLength - ip->headerLength),
                           IpAddress::FromV4(ip->source), true);
}

std::optional<IcmpAnswer> ParseRaw6Message(std::span<const std::uint8_t> message, const IpAddress& from) {
    if (from.GetFamily() != IpAddress::Family::V6) {
        return std::nullopt;
    }
    return ReadIcmpMessage(message, from, true);
}

std::optional<IcmpAnswer> ParseDatagramPacket(std::span<const std::uint8_t> message, const IpAddress& from) {
    // The kernel hands a datagram ICMP socket only echo replies; errors come through the error queue.
    return ReadIcmpMessage(message, from, false);
}

std::optional<IcmpAnswer> ParseErrorQueueEntry(std::span<const std::uint8_t> extendedError,
                                               std::span<const std::uint8_t> payload,
                                               std::optional<IpAddress> requestDestination) {
    WireReader r(extendedError);
    r.Skip(4);  // ee_errno: the errno the kernel derived from type and code
    const auto origin = r.U8();
    IcmpAnswer answer;
    answer.type = r.U8();
    answer.code = r.U8();
    r.Skip(9);  // ee_pad, ee_info, ee_data
    const auto offender = ReadOffender(r);
    // Local errors (SO_EE_ORIGIN_LOCAL) have no sender and answer nothing.
    if (!offender) {
        return std::nullopt;
    }
    const bool v6 = offender->GetFamily() == IpAddress::Family::V6;
    const auto kind = v6 ? KindOf6(answer.type) : KindOf(answer.type);
    if (origin != (v6 ? SO_EE_ORIGIN_ICMP6 : SO_EE_ORIGIN_ICMP) || !kind ||
        *kind == IcmpAnswerKind::EchoReply) {
        return std::nullopt;
    }
    answer.kind = *kind;
    answer.from = *offender;
    answer.quotedDestination = requestDestination;
    WireReader quoted(payload);
    if (!ReadQuotedEcho(quoted, answer, v6 ? kIcmp6EchoRequest : kIcmpEchoRequest)) {
        return std::nullopt;
    }
    return answer;
}

bool AnswersRequest(const IcmpAnswer& answer, const EchoRequestKey& request) noexcept {
    if (!answer.checksumOk || answer.identifier != request.identifier ||
        answer.sequence != request.sequence || answer.from.GetFamily() != request.destination.GetFamily()) {
        return false;
    }
    // A quoted address carries no zone: the bytes tell whether it is the request's.
    return !answer.IsError() || (answer.quotedDestination &&
                                 answer.quotedDestination->GetFamily() == request.destination.GetFamily() &&
                                 answer.quotedDestination->Bytes() == request.destination.Bytes());
}

}  // namespace lp
