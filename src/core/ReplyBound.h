#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "core/Deadline.h"

namespace lp {

// How much of one reply a client of a line protocol takes: an SMTP reply with its continuation lines, a
// POP3 greeting, an HTTP header, a service's first bytes. A server that sends continuation lines without
// end, or trickles them so that no single wait ever runs out, is cut at the first bound it reaches.
struct ReplyLimits {
    // Far above what real servers send (an EHLO reply or an HTTP header has tens of lines) and small
    // enough that a flood costs little before it is cut.
    std::size_t lines = 100;
    std::size_t bytes = 64 * 1024;
    // RFC 5321 4.5.3.1.5 allows reply lines of 512 octets; servers are known to send more.
    std::size_t lineBytes = 4096;
    // From the command to the reply's last line (RFC 5321 4.5.3.2 gives a server minutes); the data that
    // comes meanwhile never moves it.
    std::chrono::milliseconds time = std::chrono::minutes(5);
};

inline constexpr ReplyLimits kReplyLimits{};

// Why a reply ended before its last line.
enum class ReplyCut {
    None,
    Lines,     // it reached limits.lines
    Bytes,     // it reached limits.bytes, or its next line would pass them
    LongLine,  // a line passed limits.lineBytes
    Time,      // limits.time ran out
    Closed,    // the server closed the connection, or reset it
};

// One reply's share of the limits: a deadline made when the reply begins, and the lines and bytes taken
// so far. Every reader of a line protocol keeps its replies within one of these.
class ReplyBound final {
public:
    explicit ReplyBound(const ReplyLimits& limits = kReplyLimits) : m_limits(limits) {}

    // A new reply begins now (its command has gone out): nothing taken yet, and its whole time ahead.
    void Begin();
    // When the reply's time ends; the same for all of the reply, whatever arrives meanwhile.
    Deadline Until() const noexcept { return m_until; }
    const ReplyLimits& Limits() const noexcept { return m_limits; }
    std::size_t Lines() const noexcept { return m_lines; }
    std::size_t Bytes() const noexcept { return m_bytes; }

    // Whether a line of `size` bytes may still be part of the reply: the bound it would pass, or None.
    ReplyCut Check(std::size_t size) const noexcept;
    // Counts a line of the reply when Check allows it; the bound it would pass otherwise (nothing counted).
    ReplyCut Take(std::size_t size) noexcept;
    // Whether the reply may go on to a further line after those taken: the bound it has reached, or None.
    ReplyCut Further(Deadline::Clock::time_point now = Deadline::Clock::now()) const noexcept;

private:
    ReplyLimits m_limits;
    Deadline m_until = Deadline::Never();
    std::size_t m_lines = 0;
    std::size_t m_bytes = 0;
};

// The note shown after what was kept of a reply that was cut: "[The reply was cut after 100 lines.]" and
// the like, with CR LF. Empty for ReplyCut::None.
std::string ReplyCutNote(ReplyCut cut, const ReplyLimits& limits);

}  // namespace lp
