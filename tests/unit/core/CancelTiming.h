#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "core/CancelToken.h"

namespace lp::test {

template <class Status>
struct CancelOutcome {
    Status status{};
    std::chrono::microseconds latency{0};  // from Cancel() to the call's return
};

// Runs call(token) on this thread and cancels the token from another thread once `ready` returns true
// (polled every millisecond), so the call is blocked when the Stop comes.
template <class Status, class Call, class Ready>
CancelOutcome<Status> CancelWhenReady(Call call, Ready ready) {
    using Clock = std::chrono::steady_clock;
    CancelToken token;
    Clock::time_point cancelledAt{};
    std::thread canceller([&] {
        while (!ready()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        cancelledAt = Clock::now();
        token.Cancel();
    });
    CancelOutcome<Status> outcome;
    outcome.status = call(token);
    const Clock::time_point returnedAt = Clock::now();
    canceller.join();
    outcome.latency = std::chrono::duration_cast<std::chrono::microseconds>(returnedAt - cancelledAt);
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
