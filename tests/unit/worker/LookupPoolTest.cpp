// The lookup pool with jobs that stand in for the system resolver: a gate the test opens, or a read that
// never returns (a call blocked at a cancellation point, as a lookup on a silent name server is).
#include "core/LookupPool.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

namespace lp {
namespace {

using namespace std::chrono_literals;

// What the jobs did, and a gate that holds them until the test opens it.
class Jobs {
public:
    LookupPool::Job Held(int id) {
        return [this, id](bool run) {
            std::unique_lock lock(m_mutex);
            if (!run) {
                m_dropped.push_back(id);
                return;
            }
            ++m_running;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
            --m_running;
            m_done.push_back(id);
            m_changed.notify_all();
        };
    }
    void Open() {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool WaitRunning(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return m_running == count; });
    }
    bool WaitDone(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return m_done.size() == count; });
    }
    int Running() {
        const std::lock_guard lock(m_mutex);
        return m_running;
    }
    std::vector<int> Done() {
        const std::lock_guard lock(m_mutex);
        return m_done;
    }
    std::vector<int> Dropped() {
        const std::lock_guard lock(m_mutex);
        return m_dropped;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_running = 0;
    std::vector<int> m_done;
    std::vector<int> m_dropped;
};

TEST(LookupPool, RunsAtMostItsThreadsAndQueuesTheRestInOrder) {
    Jobs jobs;
    LookupPool pool(2);
    std::vector<LookupPool::Ticket> tickets;
    for (int id = 1; id <= 6; ++id) {
        const auto ticket = LookupPool::Submit(jobs.Held(id));
        ASSERT_TRUE(ticket.has_value());
        tickets.push_back(*ticket);
    }
    ASSERT_TRUE(jobs.WaitRunning(2));
    EXPECT_EQ(pool.Threads(), 2u);
    EXPECT_EQ(pool.Queued(), 4u);
    LookupPool::Withdraw(tickets[3]);  // a Stop takes back a queued lookup: it never runs
    EXPECT_EQ(pool.Queued(), 3u);
    LookupPool::Withdraw(tickets[0]);  // a running one is not stopped
    jobs.Open();
    ASSERT_TRUE(jobs.WaitDone(5));
    std::vector<int> done = jobs.Done();
    std::sort(done.begin(), done.end());
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3, 5, 6}));
    EXPECT_EQ(pool.Threads(), 2u);
    EXPECT_TRUE(jobs.Dropped().empty());
}

TEST(LookupPool, ClosingDropsTheQueuedAndEndsTheBlockedOnes) {
    if (!LookupPool::kEndsBlockedLookups) {
        GTEST_SKIP() << "this build waits for a blocked lookup at exit instead of ending it";
    }
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    Jobs jobs;
    std::mutex mutex;
    std::condition_variable changed;
    int blocked = 0;
    int returned = 0;
    auto pool = std::make_optional<LookupPool>(2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(LookupPool::Submit([&](bool run) {
            if (!run) {
                return;
            }
            {
                const std::lock_guard lock(mutex);
                ++blocked;
                changed.notify_all();
            }
            char byte = 0;
            [[maybe_unused]] const ssize_t n = ::read(pipe[0], &byte, 1);  // nobody writes
            const std::lock_guard lock(mutex);
            ++returned;
        }));
    }
    ASSERT_TRUE(LookupPool::Submit(jobs.Held(7)));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return blocked == 2; }));
    }
    const auto start = std::chrono::steady_clock::now();
    pool.reset();  // returns only once both threads are joined
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("[ measured ] closing a pool with two blocked lookups took %.2f ms\n", took.count());
    EXPECT_EQ(returned, 0) << "the blocked calls were ended, not finished";
    EXPECT_EQ(jobs.Dropped(), std::vector<int>{7});
    EXPECT_TRUE(jobs.Done().empty());
    ::close(pipe[0]);
    ::close(pipe[1]);
}

TEST(LookupPool, TheNewestPoolAliveTakesTheLookups) {
    EXPECT_FALSE(LookupPool::Submit([](bool) {})) << "no pool: the caller runs its lookup itself";
    Jobs jobs;
    jobs.Open();
    LookupPool outer(1);
    {
        LookupPool inner(1);
        ASSERT_TRUE(LookupPool::Submit(jobs.Held(1)));
        ASSERT_TRUE(jobs.WaitDone(1));
        EXPECT_EQ(inner.Threads(), 1u);
        EXPECT_EQ(outer.Threads(), 0u);
    }
    ASSERT_TRUE(LookupPool::Submit(jobs.Held(2)));
    ASSERT_TRUE(jobs.WaitDone(2));
    EXPECT_EQ(outer.Threads(), 1u);
}

}  // namespace
}  // namespace lp
