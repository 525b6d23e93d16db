#include "icmp/IcmpChannel.h"

#include <arpa/inet.h>
#include <linux/icmp.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/SockAddr.h"
#include "icmp/EchoIdentifiers.h"

namespace lp {
namespace {

// The largest IPv4 datagram, header included.
constexpr std::size_t kReceiveBufferSize = 65536;
// A flood of foreign packets must not keep one wake-up reading for ever; the caller rechecks its deadline.
constexpr int kMaxReadsPerWake = 64;

bool IsV6(IpAddress::Family family) {
    return family == IpAddress::Family::V6;
}

bool SetIntOption(int fd, int level, int name, int value) {
    return ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

// iputils' order: the unprivileged datagram socket first; these errors say only that this kind is not
// available here, so a raw socket is worth trying.
bool DatagramRefused(int error) {
    switch (error) {
        case EACCES:  // our group is outside net.ipv4.ping_group_range (which rules ICMPv6 too)
        case EPERM:   // refused by a security module
        case EAFNOSUPPORT:
        case EPROTONOSUPPORT:
        case ESOCKTNOSUPPORT:  // a kernel built without ping sockets
            return true;
        default:
            return false;
    }
}

int OpenSocket(IpAddress::Family family, int type) {
    return IsV6(family) ? ::socket(AF_INET6, type | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMPV6)
                        : ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
}

IcmpChannelOpen Failure(IcmpOpenStatus status, int error) {
    IcmpChannelOpen result;
    result.status = status;
    result.error = error;
    return result;
}

// The kernel picks a free identifier at bind and then delivers to this socket only the echo replies and
// (with IP_RECVERR or IPV6_RECVERR, on the error queue) the ICMP errors that carry it.
bool SetUpDatagram(int fd, IpAddress::Family family, std::uint16_t& identifier) {
    const bool v6 = IsV6(family);
    const SockAddr any = SockAddr::From(v6 ? IpAddress::FromV6({}) : IpAddress::FromV4(INADDR_ANY), 0);
    SockAddr bound;
    bound.length = sizeof bound.storage;
    const bool recvErr =
        v6 ? SetIntOption(fd, SOL_IPV6, IPV6_RECVERR, 1) : SetIntOption(fd, SOL_IP, IP_RECVERR, 1);
    if (!recvErr || ::bind(fd, any.Get(), any.length) != 0 ||
        ::getsockname(fd, bound.Get(), &bound.length) != 0) {
        return false;
    }
    identifier = bound.Port();
    return true;
}

// A raw socket sees every ICMP packet the host receives; let through only the types that can answer an
// echo request (the filter's bits block types).
bool SetUpRaw(int fd, IpAddress::Family family) {
    if (IsV6(family)) {
        icmp6_filter filter;
        ICMP6_FILTER_SETBLOCKALL(&filter);
        for (const std::uint8_t type : {kIcmp6EchoReply, kIcmp6DestUnreachable, kIcmp6PacketTooBig,
                                        kIcmp6TimeExceeded, kIcmp6ParameterProblem}) {
            ICMP6_FILTER_SETPASS(type, &filter);
        }
        return ::setsockopt(fd, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter) == 0;
    }
    icmp_filter filter{};
    filter.data = ~((1U << kIcmpEchoReply) | (1U << kIcmpDestUnreachable) | (1U << kIcmpTimeExceeded) |
                    (1U << kIcmpParameterProblem));
    return ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter) == 0;
}

}  // namespace

IcmpChannelOpen IcmpChannel::Open(IpAddress::Family family) {
    const EchoStart start = NextEchoStart();
    IcmpSocketKind kind = IcmpSocketKind::Datagram;
    int fd = OpenSocket(family, SOCK_DGRAM);
    if (fd < 0) {
        if (!DatagramRefused(errno)) {
            return Failure(IcmpOpenStatus::Failed, errno);
        }
        kind = IcmpSocketKind::Raw;
        fd = OpenSocket(family, SOCK_RAW);
        if (fd < 0) {
            // EPERM: no CAP_NET_RAW, the last way to send ICMP is closed.
            const bool refused = errno == EPERM || errno == EACCES;
            return Failure(refused ? IcmpOpenStatus::NotPermitted : IcmpOpenStatus::Failed, errno);
        }
    }
    std::uint16_t identifier = start.identifier;
    const bool ready =
        kind == IcmpSocketKind::Datagram ? SetUpDatagram(fd, family, identifier) : SetUpRaw(fd, family);
    if (!ready) {
        const int error = errno;
        ::close(fd);
        return Failure(IcmpOpenStatus::Failed, error);
    }
    IcmpChannelOpen result;
    result.channel.reset(new IcmpChannel(fd, family, kind, identifier, start.firstSequence));
    result.status = IcmpOpenStatus::Ok;
    return result;
}

IcmpChannel::IcmpChannel(int fd, IpAddress::Family family, IcmpSocketKind kind, std::uint16_t identifier,
                         std::uint16_t firstSequence)
    : m_fd(fd),
      m_family(family),
      m_kind(kind),
      m_identifier(identifier),
      m_sequence(firstSequence),
      m_buffer(kReceiveBufferSize),
      m_control(512) {}

IcmpChannel::~IcmpChannel() {
    ::close(m_fd);
}

void IcmpChannel::DropPending() {
    std::optional<IcmpAnswer> ignored;
    for (int i = 0; i < kMaxReadsPerWake && ReadOne(ignored); ++i) {
    }
}

std::optional<EchoRequestKey> IcmpChannel::Send(const IpAddress& destination,
                                                std::span<const std::uint8_t> payload,
                                                const IcmpEchoOptions& options) {
    if (destination.GetFamily() != m_family) {
        return std::nullopt;
    }
    ++m_sequence;
    const auto message = IsV6(m_family) ? BuildEcho6Request(m_identifier, m_sequence, payload)
                                        : BuildEchoRequest(m_identifier, m_sequence, payload);
    if (!SetOptions(options) || !SendMessage(message, destination)) {
        return std::nullopt;
    }
    return EchoRequestKey{destination, m_identifier, m_sequence};
}

bool IcmpChannel::SetOptions(const IcmpEchoOptions& options) {
    if (IsV6(m_family)) {
        return SetIntOption(m_fd, IPPROTO_IPV6, IPV6_UNICAST_HOPS, options.ttl) &&
               SetIntOption(m_fd, IPPROTO_IPV6, IPV6_TCLASS, options.tos);
    }
    return SetIntOption(m_fd, IPPROTO_IP, IP_TTL, options.ttl) &&
           SetIntOption(m_fd, IPPROTO_IP, IP_TOS, options.tos);
}

bool IcmpChannel::SendMessage(const std::vector<std::uint8_t>& message, const IpAddress& destination) {
    // The port stays zero, which raw sockets require and datagram ICMP sockets ignore on send.
    const SockAddr to = SockAddr::From(destination, 0);
    // A datagram socket with IP_RECVERR reports an ICMP error that came in late as the error of the next
    // send (sk_err); that failure consumes it, so one more try tells whether the send itself fails.
    int tries = m_kind == IcmpSocketKind::Datagram ? 2 : 1;
    while (tries > 0) {
        if (::sendto(m_fd, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT, to.Get(),
                     to.length) >= 0) {
            return true;
        }
        if (errno != EINTR) {
            --tries;
        }
    }
    return false;
}

std::optional<IcmpAnswer> IcmpChannel::TakeAnswer(const EchoRequestKey& request) {
    for (int i = 0; i < kMaxReadsPerWake; ++i) {
        std::optional<IcmpAnswer> answer;
        if (!ReadOne(answer)) {
            return std::nullopt;
        }
        if (answer && AnswersRequest(*answer, request)) {
            return answer;
        }
    }
    return std::nullopt;
}

bool IcmpChannel::ReadOne(std::optional<IcmpAnswer>& answer) {
    answer.reset();
    if (m_kind == IcmpSocketKind::Datagram && ReadErrorQueue(answer)) {
        return true;
    }
    SockAddr from;
    from.length = sizeof from.storage;
    const ssize_t n =
        ::recvfrom(m_fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT, from.Get(), &from.length);
    if (n < 0) {
        // EAGAIN: nothing left. Any other error is a pending socket error the call has now consumed.
        return errno != EAGAIN && errno != EWOULDBLOCK;
    }
    const std::span<const std::uint8_t> bytes(m_buffer.data(), static_cast<std::size_t>(n));
    if (m_kind == IcmpSocketKind::Raw && !IsV6(m_family)) {
        answer = ParseRawPacket(bytes);
    } else if (const auto sender = from.Address()) {
        answer = m_kind == IcmpSocketKind::Raw ? ParseRaw6Message(bytes, *sender)
                                               : ParseDatagramPacket(bytes, *sender);
    }
    return true;
}

bool IcmpChannel::ReadErrorQueue(std::optional<IcmpAnswer>& answer) {
    SockAddr destination;
    iovec data{m_buffer.data(), m_buffer.size()};
    msghdr message{};
    message.msg_name = destination.Get();
    message.msg_namelen = sizeof destination.storage;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = m_control.data();
    message.msg_controllen = m_control.size();
    const ssize_t n = ::recvmsg(m_fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (n < 0) {
        return errno == EINTR;
    }
    // The entry's address is the destination of the request the error answers.
    destination.length = message.msg_namelen;
    const std::optional<IpAddress> requestDestination = destination.Address();
    const std::span<const std::uint8_t> payload(m_buffer.data(), static_cast<std::size_t>(n));
    const int level = IsV6(m_family) ? SOL_IPV6 : SOL_IP;
    const int type = IsV6(m_family) ? IPV6_RECVERR : IP_RECVERR;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == level && c->cmsg_type == type && c->cmsg_len >= CMSG_LEN(0)) {
            const std::span<const std::uint8_t> error(CMSG_DATA(c), c->cmsg_len - CMSG_LEN(0));
            answer = ParseErrorQueueEntry(error, payload, requestDestination);
        }
    }
    return true;
}

}  // namespace lp
