#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/IpAddress.h"
#include "icmp/IcmpPacket.h"

namespace lp {

enum class IcmpSocketKind {
    Datagram,  // socket(AF_INET[6], SOCK_DGRAM, IPPROTO_ICMP[V6]): no privilege where ping_group_range allows
    Raw,       // socket(AF_INET[6], SOCK_RAW, IPPROTO_ICMP[V6]): root or CAP_NET_RAW
};

enum class IcmpOpenStatus {
    Ok,
    NotPermitted,  // neither socket kind is allowed for this user
    Failed,        // another system error (see the errno beside it)
};

// Per-request IP settings.
struct IcmpEchoOptions {
    std::uint8_t ttl = 255;  // the hop limit of IPv6
    std::uint8_t tos = 0;    // the traffic class of IPv6
};

class IcmpChannel;

struct IcmpChannelOpen {
    std::unique_ptr<IcmpChannel> channel;
    IcmpOpenStatus status = IcmpOpenStatus::Failed;
    int error = 0;
};

// One ICMP (or ICMPv6) socket with its own identifier and sequence numbers. Used by one thread at a time;
// it is closed only when destroyed.
class IcmpChannel final {
public:
    // A datagram socket first, a raw socket when that kind is refused; ICMPv6 for Family::V6.
    [[nodiscard]] static IcmpChannelOpen Open(IpAddress::Family family = IpAddress::Family::V4);
    ~IcmpChannel();
    IcmpChannel(const IcmpChannel&) = delete;
    IcmpChannel& operator=(const IcmpChannel&) = delete;

    IcmpSocketKind Kind() const noexcept { return m_kind; }
    IpAddress::Family Family() const noexcept { return m_family; }
    int Fd() const noexcept { return m_fd; }

    // Throws away whatever arrived since the last request: it can only answer earlier ones.
    void DropPending();
    // Sends the next echo request; its key, or nullopt when the send failed or the destination is not of
    // the channel's family.
    std::optional<EchoRequestKey> Send(const IpAddress& destination, std::span<const std::uint8_t> payload,
                                       const IcmpEchoOptions& options);
    std::optional<EchoRequestKey> Send(Ipv4 destination, std::span<const std::uint8_t> payload,
                                       const IcmpEchoOptions& options) {
        return Send(IpAddress::FromV4(destination), payload, options);
    }
    // Reads what is waiting, without blocking, up to the first answer to `request`; the rest is dropped.
    std::optional<IcmpAnswer> TakeAnswer(const EchoRequestKey& request);

private:
    IcmpChannel(int fd, IpAddress::Family family, IcmpSocketKind kind, std::uint16_t identifier,
                std::uint16_t firstSequence);
    bool SetOptions(const IcmpEchoOptions& options);
    bool SendMessage(const std::vector<std::uint8_t>& message, const IpAddress& destination);
    // One queued packet: false when nothing is left to read.
    bool ReadOne(std::optional<IcmpAnswer>& answer);
    bool ReadErrorQueue(std::optional<IcmpAnswer>& answer);

    int m_fd = -1;
    IpAddress::Family m_family = IpAddress::Family::V4;
    IcmpSocketKind m_kind = IcmpSocketKind::Datagram;
    std::uint16_t m_identifier = 0;
    std::uint16_t m_sequence = 0;
    std::vector<std::uint8_t> m_buffer;
    std::vector<std::uint8_t> m_control;
};

}  // namespace lp
