#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>

namespace lp::cli {

// A sweep's progress on standard error while it runs, "1234/65536, 0:42 left" rewritten in place, when
// standard error is a terminal; nothing at all otherwise, so that a script's captured errors hold only
// messages.
class TerminalProgress final {
public:
    // shown: whether to draw at all (ShownOn(err), or a test's choice).
    TerminalProgress(std::ostream& err, bool shown);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // Whether err writes to the process's standard error and that is a terminal.
    static bool ShownOn(const std::ostream& err);

    // At most ten redraws a second; the first and the last (done == total) are always drawn.
    void Update(std::uint64_t done, std::uint64_t total);
    // Takes the line away (before a row is printed to the same terminal, and at the end).
    void Clear();

private:
    using Clock = std::chrono::steady_clock;

    std::ostream& m_err;
    bool m_shown;
    bool m_drawn = false;
    Clock::time_point m_started = Clock::now();
    Clock::time_point m_lastDrawn{};
};

}  // namespace lp::cli
