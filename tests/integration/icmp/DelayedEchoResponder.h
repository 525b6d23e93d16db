#pragma once

#include <chrono>
#include <thread>

#include "core/CancelToken.h"
#include "support/NetNamespace.h"

namespace lp::test {

// Answers echo requests to a host whose kernel is told not to (icmp_echo_ignore_all), each one `delay`
// after it came, one at a time: a scripted host whose answers arrive after the asker has given up.
class DelayedEchoResponder final {
public:
    DelayedEchoResponder(const NetNamespace& host, std::chrono::milliseconds delay);
    ~DelayedEchoResponder();
    DelayedEchoResponder(const DelayedEchoResponder&) = delete;
    DelayedEchoResponder& operator=(const DelayedEchoResponder&) = delete;

    bool Started() const { return m_fd >= 0; }

private:
    void Run();
    void AnswerOne();

    int m_fd = -1;
    std::chrono::milliseconds m_delay;
    CancelToken m_stop;
    std::thread m_thread;
};

}  // namespace lp::test
