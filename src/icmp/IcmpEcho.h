#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "core/CancelToken.h"
#include "core/IpAddress.h"
#include "icmp/IcmpChannel.h"

namespace lp {

// What answered: the destination itself, or a router on the way that reports why the request died.
enum class IcmpEchoStatus {
    Success,       // echo reply
    TimeExceeded,  // time-to-live ran out on the way (code 0) or fragments timed out (code 1)
    Unreachable,   // see the ICMP code: net, host, protocol, port, fragmentation needed, prohibited ...
    ParameterProblem,
    PacketTooBig,  // ICMPv6: the next link is narrower than the request (see the reply's MTU)
};

struct IcmpEchoReply {
    IpAddress address;  // the responding host
    IcmpEchoStatus status = IcmpEchoStatus::Success;
    std::uint8_t icmpType = 0;
    std::uint8_t icmpCode = 0;
    std::chrono::microseconds roundTrip{0};  // monotonic clock, from the send to the answer's arrival
    std::uint32_t RoundTripMs() const noexcept {
        return static_cast<std::uint32_t>(roundTrip.count() / 1000);
    }
    // The answer asks for a smaller packet: IPv4's "fragmentation needed" (RFC 1191) or ICMPv6's packet
    // too big (RFC 8201). The kernel has learnt the path's MTU from it and fits the next request.
    bool MustFragment() const noexcept;
};

// A tool page's ICMP echo service. The page's worker opens it at the start of a run, sends one request at
// a time and closes it at the end. Each object has its own socket, so the answers of several pages running
// at once never mix. To cut a waiting request short, cancel the token given to SendEcho; Close() may also
// be called from another thread at any time and never releases the socket under a waiting request.
class CIcmpEcho final {
public:
    CIcmpEcho();
    ~CIcmpEcho();
    CIcmpEcho(const CIcmpEcho&) = delete;
    CIcmpEcho& operator=(const CIcmpEcho&) = delete;

    // Opens the echo channel of the family (an open one is replaced). On failure OpenError() holds the errno.
    [[nodiscard]] IcmpOpenStatus Open(IpAddress::Family family = IpAddress::Family::V4);
    int OpenError() const;
    bool IsOpen() const;
    // The kind of the open socket; nullopt when none is open.
    std::optional<IcmpSocketKind> Kind() const;

    // Sends one echo request with `data` as its payload and waits for the answer that belongs to it.
    // Nothing when no answer came within the timeout, the send failed, the token was cancelled or no
    // channel of the destination's family is open. An ICMP error caused by the request counts as an answer
    // from the router that sent it.
    [[nodiscard]] std::optional<IcmpEchoReply> SendEcho(const IpAddress& destination,
                                                        std::span<const std::uint8_t> data,
                                                        const IcmpEchoOptions& options,
                                                        std::chrono::milliseconds timeout,
                                                        const CancelToken& cancel);

    // True when a channel was open. From another thread during a SendEcho the socket is released as soon
    // as that request returns.
    bool Close();

private:
    IcmpChannel* BeginRequest();
    void EndRequest();

    mutable std::mutex m_mutex;
    std::unique_ptr<IcmpChannel> m_channel;
    bool m_busy = false;
    bool m_closeRequested = false;
    int m_openError = 0;
};

}  // namespace lp
