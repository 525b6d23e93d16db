#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/ProcessOwner.h"

namespace lp {

// The threads on which the system's name lookups run. getaddrinfo and its kin cannot be interrupted, so
// a Stop abandons a lookup: its caller returns at once and the lookup finishes here, its result dropped.
// A few threads and a queue, so repeated Go/Stop on a slow zone queues lookups instead of piling up
// threads. The program owns one (main); while it lives it is the pool of every lookup in the process,
// and without one a lookup runs on its caller's thread, where a Stop waits for it.
//
// Threads start on demand, from the thread that queues a lookup, and so share its network and mount
// namespaces (and with them the resolver's files). Pools nest: the newest one alive takes the lookups,
// and the one before it again when it goes.
class LookupPool final : public ProcessOwner<LookupPool> {
public:
    // Enough for the sweeps that ask up to 16 names at once; threads start only as lookups need them.
    static constexpr std::size_t kDefaultThreads = 16;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers cannot follow a thread cancelled inside the C library: AddressSanitizer's check of the
    // unwinding fails, and ThreadSanitizer's getaddrinfo interceptor is left half done. Their builds wait for
    // a blocked lookup instead of ending it.
    static constexpr bool kEndsBlockedLookups = false;
#else
    static constexpr bool kEndsBlockedLookups = true;
#endif
    // A lookup is called with true to run it, or with false when the pool is closing before it ran.
    using Job = std::function<void(bool run)>;
    using Ticket = std::uint64_t;

    explicit LookupPool(std::size_t threads = kDefaultThreads);
    // Drops the queued lookups, ends the running ones (the blocked system call is cancelled, where
    // kEndsBlockedLookups) and joins every thread: destroy it only after the runs that used it have ended.
    ~LookupPool();
    LookupPool(const LookupPool&) = delete;
    LookupPool& operator=(const LookupPool&) = delete;

    // Queues job on the process's pool; nullopt when there is none (or it cannot start a thread), and
    // the caller runs the lookup itself.
    static std::optional<Ticket> Submit(Job job);
    // Takes back a queued lookup that has not started, destroying it unrun; one that runs finishes.
    static void Withdraw(Ticket ticket);

    std::size_t MaxThreads() const {
        return m_maxThreads;
    }
    // Lookups waiting for a thread, and lookups running on one.
    std::size_t Queued() const;
    std::size_t Running() const;
    // Threads started so far; never more than MaxThreads().
    std::size_t Threads() const;

private:
    struct Entry {
        Ticket ticket;
        Job job;
    };

    bool Queue(Ticket ticket, Job job);
    void Remove(Ticket ticket);
    void Serve(std::size_t index);
    std::optional<Entry> Next(std::size_t index);
    void Close();

    const std::size_t m_maxThreads;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Entry> m_queue;
    std::vector<std::thread> m_threads;
    std::vector<bool> m_running;  // by thread: inside a lookup
    std::size_t m_idle = 0;
    bool m_closing = false;
};

}  // namespace lp
