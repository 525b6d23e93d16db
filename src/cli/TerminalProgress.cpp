#include "cli/TerminalProgress.h"

#include <unistd.h>

#include <iostream>

#include "cli/LineFeeds.h"
#include "core/ProgressText.h"

namespace lp::cli {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
// Carriage return and "erase to the end of the line" (ECMA-48 EL).
constexpr const char* kLineStart = "\r\x1b[K";

}  // namespace

TerminalProgress::TerminalProgress(std::ostream& err, bool shown) : m_err(err), m_shown(shown) {}

TerminalProgress::~TerminalProgress() {
    Clear();
}

bool TerminalProgress::ShownOn(const std::ostream& err) {
    // The command line's error stream writes to standard error's buffer, or through --lf's filter to it.
    const bool standardError =
        err.rdbuf() == std::cerr.rdbuf() || dynamic_cast<const LineFeedBuffer*>(err.rdbuf()) != nullptr;
    return standardError && ::isatty(STDERR_FILENO) == 1;
}

void TerminalProgress::Update(std::uint64_t done, std::uint64_t total) {
    if (!m_shown) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (done == 0) {
        m_started = now;
    }
    if (m_drawn && done != 0 && done < total && now - m_lastDrawn < kRedrawEvery) {
        return;
    }
    m_err << kLineStart << ProgressText(done, total, now - m_started) << std::flush;
    m_drawn = true;
    m_lastDrawn = now;
}

void TerminalProgress::Clear() {
    if (m_drawn) {
        m_err << kLineStart << std::flush;
        m_drawn = false;
    }
}

}  // namespace lp::cli
