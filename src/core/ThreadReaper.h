#pragma once

#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "core/ProcessOwner.h"

namespace lp {

// The owner of worker threads that a page stopped waiting for when it went (a call that kept on past
// Stop for longer than the page waits), so that closing the window does not hang on them: they are
// joined when the reaper goes, at the end of main. The program owns one; without one the page waits for
// its worker itself.
class ThreadReaper final : public ProcessOwner<ThreadReaper> {
public:
    ThreadReaper() = default;
    ~ThreadReaper();

    // Takes the thread to join later; false (the thread left as it was) when the process has no reaper.
    static bool Adopt(std::thread& thread);

    std::size_t Adopted() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};

}  // namespace lp
