#pragma once

#include <atomic>

namespace lp {

// A run's stop handle. Stop sets it from the user-interface thread; every blocking call of the
// worker polls its descriptor beside the socket, so a Stop ends the call within one poll wake-up.
// The descriptor is owned here and closed only when the token is destroyed, never by Cancel().
class CancelToken final {
public:
    CancelToken();
    ~CancelToken();
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    void Cancel() noexcept;
    bool IsCancelled() const noexcept { return m_cancelled.load(std::memory_order_acquire); }
    // Readable (POLLIN) once cancelled; stays readable.
    int Fd() const noexcept { return m_fd; }

private:
    int m_fd = -1;
    std::atomic<bool> m_cancelled{false};
};

}  // namespace lp
