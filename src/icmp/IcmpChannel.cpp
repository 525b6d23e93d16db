#include "icmp/IcmpChannel.h"

#include <arpa/inet.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "icmp/EchoIdentifiers.h"

namespace lp {
namespace {

// The largest IPv4 datagram, header included.
constexpr std::size_t kReceiveBufferSize = 65536;
// A flood of foreign packets must not keep one wake-up reading for ever; the caller rechecks its deadline.
constexpr int kMaxReadsPerWake = 64;

sockaddr_in MakeAddress(Ipv4 address) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

bool SetIntOption(int fd, int level, int name, int value) {
    return ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

// iputils' order: the unprivileged datagram socket first; these errors say only that this kind is not
// available here, so a raw socket is worth trying.
bool DatagramRefused(int error) {
    switch (error) {
        case EACCES:  // our group is outside net.ipv4.ping_group_range
        case EPERM:   // refused by a security module
        case EAFNOSUPPORT:
        case EPROTONOSUPPORT:
        case ESOCKTNOSUPPORT:  // a kernel built without ping sockets
            return true;
        default:
            return false;
    }
}

int OpenSocket(int type) {
    return ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
}

IcmpChannelOpen Failure(IcmpOpenStatus status, int error) {
    IcmpChannelOpen result;
    result.status = status;
    result.error = error;
    return result;
}

// The kernel picks a free identifier at bind and then delivers to this socket only the echo replies and
// (with IP_RECVERR, on the error queue) the ICMP errors that carry it.
bool SetUpDatagram(int fd, std::uint16_t& identifier) {
    const sockaddr_in any = MakeAddress(INADDR_ANY);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (!SetIntOption(fd, IPPROTO_IP, IP_RECVERR, 1) ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        return false;
    }
    identifier = ntohs(bound.sin_port);
    return true;
}

// A raw socket sees every ICMP packet the host receives; let through only the types that can answer an
// echo request (the filter's bits block types).
bool SetUpRaw(int fd) {
    icmp_filter filter{};
    filter.data = ~((1U << kIcmpEchoReply) | (1U << kIcmpDestUnreachable) | (1U << kIcmpTimeExceeded) |
                    (1U << kIcmpParameterProblem));
    return ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter) == 0;
}

}  // namespace

IcmpChannelOpen IcmpChannel::Open() {
    const EchoStart start = NextEchoStart();
    IcmpSocketKind kind = IcmpSocketKind::Datagram;
    int fd = OpenSocket(SOCK_DGRAM);
    if (fd < 0) {
        if (!DatagramRefused(errno)) {
            return Failure(IcmpOpenStatus::Failed, errno);
        }
        kind = IcmpSocketKind::Raw;
        fd = OpenSocket(SOCK_RAW);
        if (fd < 0) {
            // EPERM: no CAP_NET_RAW, the last way to send ICMP is closed.
            const bool refused = errno == EPERM || errno == EACCES;
            return Failure(refused ? IcmpOpenStatus::NotPermitted : IcmpOpenStatus::Failed, errno);
        }
    }
    std::uint16_t identifier = start.identifier;
    const bool ready = kind == IcmpSocketKind::Datagram ? SetUpDatagram(fd, identifier) : SetUpRaw(fd);
    if (!ready) {
        const int error = errno;
        ::close(fd);
        return Failure(IcmpOpenStatus::Failed, error);
    }
    IcmpChannelOpen result;
    result.channel.reset(new IcmpChannel(fd, kind, identifier, start.firstSequence));
    result.status = IcmpOpenStatus::Ok;
    return result;
}

IcmpChannel::IcmpChannel(int fd, IcmpSocketKind kind, std::uint16_t identifier, std::uint16_t firstSequence)
    : m_fd(fd),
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

std::optional<EchoRequestKey> IcmpChannel::Send(Ipv4 destination, std::span<const std::uint8_t> payload,
                                                const IcmpEchoOptions& options) {
    ++m_sequence;
    const auto message = BuildEchoRequest(m_identifier, m_sequence, payload);
    if (!SetOptions(options) || !SendMessage(message, destination)) {
        return std::nullopt;
    }
    return EchoRequestKey{destination, m_identifier, m_sequence};
}

bool IcmpChannel::SetOptions(const IcmpEchoOptions& options) {
    return SetIntOption(m_fd, IPPROTO_IP, IP_TTL, options.ttl) &&
           SetIntOption(m_fd, IPPROTO_IP, IP_TOS, options.tos);
}

bool IcmpChannel::SendMessage(const std::vector<std::uint8_t>& message, Ipv4 destination) {
    const sockaddr_in to = MakeAddress(destination);
    // A datagram socket with IP_RECVERR reports an ICMP error that came in late as the error of the next
    // send (sk_err); that failure consumes it, so one more try tells whether the send itself fails.
    int tries = m_kind == IcmpSocketKind::Datagram ? 2 : 1;
    while (tries > 0) {
        if (::sendto(m_fd, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0) {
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
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(m_fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) {
        // EAGAIN: nothing left. Any other error is a pending socket error the call has now consumed.
        return errno != EAGAIN && errno != EWOULDBLOCK;
    }
    const std::span<const std::uint8_t> bytes(m_buffer.data(), static_cast<std::size_t>(n));
    answer = m_kind == IcmpSocketKind::Raw ? ParseRawPacket(bytes)
                                           : ParseDatagramPacket(bytes, ntohl(from.sin_addr.s_addr));
    return true;
}

bool IcmpChannel::ReadErrorQueue(std::optional<IcmpAnswer>& answer) {
    sockaddr_in destination{};
    iovec data{m_buffer.data(), m_buffer.size()};
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = m_control.data();
    message.msg_controllen = m_control.size();
    const ssize_t n = ::recvmsg(m_fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (n < 0) {
        return errno == EINTR;
    }
    std::optional<Ipv4> requestDestination;
    if (message.msg_namelen >= sizeof destination && destination.sin_family == AF_INET) {
        requestDestination = ntohl(destination.sin_addr.s_addr);
    }
    const std::span<const std::uint8_t> payload(m_buffer.data(), static_cast<std::size_t>(n));
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_RECVERR && c->cmsg_len >= CMSG_LEN(0)) {
            const std::span<const std::uint8_t> error(CMSG_DATA(c), c->cmsg_len - CMSG_LEN(0));
            answer = ParseErrorQueueEntry(error, payload, requestDestination);
        }
    }
    return true;
}

}  // namespace lp
