#include "core/ThreadReaper.h"

#include <utility>

namespace lp {

ThreadReaper::~ThreadReaper() {
    Leave();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

bool ThreadReaper::Adopt(std::thread& thread) {
    return WithCurrent([&thread](ThreadReaper* reaper) {
        if (reaper == nullptr) {
            return false;
        }
        const std::lock_guard lock(reaper->m_mutex);
        reaper->m_threads.push_back(std::move(thread));
        return true;
    });
}

std::size_t ThreadReaper::Adopted() const {
    const std::lock_guard lock(m_mutex);
    return m_threads.size();
}

}  // namespace lp
