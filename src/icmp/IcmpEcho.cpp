#include "icmp/IcmpEcho.h"

#include <poll.h>

#include "core/Socket.h"

namespace lp {
namespace {

using Clock = std::chrono::steady_clock;

IcmpEchoStatus StatusOf(IcmpAnswerKind kind) {
    switch (kind) {
        case IcmpAnswerKind::TimeExceeded:
            return IcmpEchoStatus::TimeExceeded;
        case IcmpAnswerKind::Unreachable:
            return IcmpEchoStatus::Unreachable;
        case IcmpAnswerKind::ParameterProblem:
            return IcmpEchoStatus::ParameterProblem;
        case IcmpAnswerKind::PacketTooBig:
            return IcmpEchoStatus::PacketTooBig;
        case IcmpAnswerKind::EchoReply:
            break;
    }
    return IcmpEchoStatus::Success;
}

// RFC 792: destination unreachable, code 4.
constexpr std::uint8_t kFragmentationNeeded = 4;

// Waits for the answer to `request` until the deadline or a cancel; answers to anything else are dropped.
std::optional<IcmpAnswer> AwaitAnswer(IcmpChannel& channel, const EchoRequestKey& request, Deadline deadline,
                                      const CancelToken& cancel) {
    while (!deadline.Expired()) {
        const IoStatus status = WaitFor(channel.Fd(), POLLIN, cancel, deadline);
        if (status == IoStatus::Cancelled || status == IoStatus::Error) {
            return std::nullopt;
        }
        if (status == IoStatus::Ok) {
            if (auto answer = channel.TakeAnswer(request)) {
                return answer;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

bool IcmpEchoReply::MustFragment() const noexcept {
    return status == IcmpEchoStatus::PacketTooBig ||
           (status == IcmpEchoStatus::Unreachable && address.GetFamily() == IpAddress::Family::V4 &&
            icmpCode == kFragmentationNeeded);
}

CIcmpEcho::CIcmpEcho() = default;
CIcmpEcho::~CIcmpEcho() = default;

IcmpOpenStatus CIcmpEcho::Open(IpAddress::Family family) {
    IcmpChannelOpen opened = IcmpChannel::Open(family);
    std::lock_guard lock(m_mutex);
    m_openError = opened.error;
    if (!m_busy) {
        m_channel = std::move(opened.channel);
        m_closeRequested = false;
    }
    return m_channel ? IcmpOpenStatus::Ok : opened.status;
}

int CIcmpEcho::OpenError() const {
    std::lock_guard lock(m_mutex);
    return m_openError;
}

bool CIcmpEcho::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_channel != nullptr && !m_closeRequested;
}

std::optional<IcmpSocketKind> CIcmpEcho::Kind() const {
    std::lock_guard lock(m_mutex);
    return m_channel ? std::optional(m_channel->Kind()) : std::nullopt;
}

std::optional<IcmpEchoReply> CIcmpEcho::SendEcho(const IpAddress& destination,
                                                 std::span<const std::uint8_t> data,
                                                 const IcmpEchoOptions& options,
                                                 std::chrono::milliseconds timeout,
                                                 const CancelToken& cancel) {
    IcmpChannel* channel = BeginRequest();
    if (channel == nullptr) {
        return std::nullopt;
    }
    std::optional<IcmpEchoReply> reply;
    if (!cancel.IsCancelled()) {
        channel->DropPending();
        const auto sent = Clock::now();
        const auto request = channel->Send(destination, data, options);
        const auto answer =
            request ? AwaitAnswer(*channel, *request, Deadline::At(sent + timeout), cancel) : std::nullopt;
        if (answer) {
            reply.emplace();
            reply->roundTrip = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent);
            reply->address = answer->from;
            reply->icmpType = answer->type;
            reply->icmpCode = answer->code;
            reply->status = StatusOf(answer->kind);
        }
    }
    EndRequest();
    return reply;
}

bool CIcmpEcho::Close() {
    std::lock_guard lock(m_mutex);
    if (!m_channel || m_closeRequested) {
        return false;
    }
    if (m_busy) {
        // The waiting thread still polls the descriptor; it is released when that request returns.
        m_closeRequested = true;
    } else {
        m_channel.reset();
    }
    return true;
}

IcmpChannel* CIcmpEcho::BeginRequest() {
    std::lock_guard lock(m_mutex);
    if (!m_channel || m_busy || m_closeRequested) {
        return nullptr;
    }
    m_busy = true;
    return m_channel.get();
}

void CIcmpEcho::EndRequest() {
    std::lock_guard lock(m_mutex);
    m_busy = false;
    if (m_closeRequested) {
        m_channel.reset();
        m_closeRequested = false;
    }
}

}  // namespace lp
