#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "core/CancelToken.h"

namespace lp::test {

// The longest a Stop may take to end a blocked call, a run or a page's worker. The figures measured stay
// in single milliseconds; the margin only keeps a loaded machine from failing a test.
inline constexpr std::chrono::milliseconds kStopLatencyBound{500};

// Polls `done` every millisecond until it holds or `limit` passes; whether it held. Qt-free: a page test
// that must keep its event loop turning uses WaitUntil of the GUI tests instead.
inline bool PollUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

template <class Status>
struct CancelOutcome {
    Status status{};
    std::chrono::microseconds latency{0};  // from Cancel() to the call's return
    bool cancelled = false;                // false: `ready` never held, the call ended on its own
};

// Runs call(token) on this thread and cancels the token from another thread once `ready` returns true
// (polled every millisecond), so the call is blocked when the Stop comes.
template <class Status, class Call, class Ready>
CancelOutcome<Status> CancelWhenReady(Call call, Ready ready) {
    using Clock = std::chrono::steady_clock;
    CancelToken token;
    CancelToken callEnded;
    Clock::time_point cancelledAt{};
    bool cancelled = false;
    std::thread canceller([&] {
        while (!ready()) {
            if (callEnded.IsCancelled()) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        cancelledAt = Clock::now();
        cancelled = true;
        token.Cancel();
    });
    CancelOutcome<Status> outcome;
    outcome.status = call(token);
    const Clock::time_point returnedAt = Clock::now();
    callEnded.Cancel();
    canceller.join();
    outcome.cancelled = cancelled;
    if (cancelled) {
        outcome.latency = std::chrono::duration_cast<std::chrono::microseconds>(returnedAt - cancelledAt);
    }
    return outcome;
}

// Cancels after a fixed delay, long enough for the call to be blocked in its wait.
template <class Status, class Call>
CancelOutcome<Status> CancelAfter(std::chrono::milliseconds delay, Call call) {
    const auto start = std::chrono::steady_clock::now();
    return CancelWhenReady<Status>(call, [&] { return std::chrono::steady_clock::now() - start >= delay; });
}

inline void ReportLatency(const std::string& what, std::chrono::microseconds latency) {
    std::cout << "[ measured ] " << what << ": cancel latency " << latency.count() << " us\n";
    testing::Test::RecordProperty(what + "_cancel_latency_us", std::to_string(latency.count()));
}

}  // namespace lp::test
