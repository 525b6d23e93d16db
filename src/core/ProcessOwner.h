#pragma once

#include <mutex>
#include <utility>

namespace lp {

// The process-wide owner of something that main owns and deep code reaches without being handed it (the
// lookup pool, the thread reaper). The newest alive is the current one; the one before it is again when
// it goes. A derived destructor calls Leave() first, so no caller meets it half torn down.
template <class Owner>
class ProcessOwner {
public:
    ProcessOwner(const ProcessOwner&) = delete;
    ProcessOwner& operator=(const ProcessOwner&) = delete;

    // Calls use(current owner or nullptr) under the lock that Leave() takes, so the owner stays alive
    // through the call.
    template <class Use>
    static auto WithCurrent(Use use) {
        const std::lock_guard lock(Mutex());
        return use(Current());
    }

protected:
    ProcessOwner() {
        const std::lock_guard lock(Mutex());
        m_previous = std::exchange(Current(), static_cast<Owner*>(this));
    }
    ~ProcessOwner() { Leave(); }

    void Leave() {
        const std::lock_guard lock(Mutex());
        if (Current() == static_cast<Owner*>(this)) {
            Current() = m_previous;
        }
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static Owner*& Current() {
        static Owner* current = nullptr;
        return current;
    }

    Owner* m_previous = nullptr;
};

}  // namespace lp
