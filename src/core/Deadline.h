#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

namespace lp {

// When a wait must end: a point on the monotonic clock, or no limit at all. A limit that spans several
// calls (connect, send, receive, resend) is made once and handed to each of them.
class Deadline final {
public:
    using Clock = std::chrono::steady_clock;

    static Deadline Never() noexcept { return Deadline(); }
    static Deadline At(Clock::time_point when) noexcept { return Deadline(when); }
    static Deadline In(std::chrono::milliseconds duration) noexcept { return At(Clock::now() + duration); }

    bool IsNever() const noexcept { return !m_when; }
    bool Expired() const noexcept { return Expired(Clock::now()); }
    bool Expired(Clock::time_point now) const noexcept { return m_when && now >= *m_when; }

    // Whole milliseconds left, rounded up: a wait of that many never ends before the deadline, and a
    // deadline a fraction of a millisecond away still waits. Zero once expired; max() without a limit.
    std::chrono::milliseconds Remaining() const noexcept { return Remaining(Clock::now()); }
    std::chrono::milliseconds Remaining(Clock::time_point now) const noexcept {
        if (!m_when) {
            return std::chrono::milliseconds::max();
        }
        return std::max(std::chrono::ceil<std::chrono::milliseconds>(*m_when - now),
                        std::chrono::milliseconds(0));
    }

    // Strictly earlier than other; no limit is earlier than nothing.
    bool Before(Deadline other) const noexcept {
        return m_when && (!other.m_when || *m_when < *other.m_when);
    }
    // The one of the two that comes first.
    Deadline Sooner(Deadline other) const noexcept { return other.Before(*this) ? other : *this; }

private:
    Deadline() = default;
    explicit Deadline(Clock::time_point when) : m_when(when) {}

    std::optional<Clock::time_point> m_when;
};

}  // namespace lp
