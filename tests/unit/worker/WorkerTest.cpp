// The page worker and its link to the window, without Qt: a test queue stands in for the event loop,
// so these run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/PageWorker.h"
#include "core/Socket.h"
#include "core/ThreadReaper.h"
#include "support/StopTiming.h"

namespace {

using Clock = std::chrono::steady_clock;

// The "user-interface thread": a queue the test drains on its own thread.
class TestLoop {
public:
    lp::WorkerLink::Dispatch Dispatcher() {
        return [this](std::function<void()> fn) {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(fn));
            ++m_dispatched;
            m_cv.notify_all();
        };
    }
    // Runs queued closures until done() holds or the time runs out.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            std::function<void()> fn;
            {
                std::unique_lock lock(m_mutex);
                if (!m_cv.wait_until(lock, deadline, [this] { return !m_queue.empty(); })) {
                    return done();
                }
                fn = std::move(m_queue.front());
                m_queue.pop_front();
            }
            fn();
        }
        return true;
    }
    int Dispatched() {
        std::lock_guard lock(m_mutex);
        return m_dispatched;
    }
    std::size_t Pending() {
        std::lock_guard lock(m_mutex);
        return m_queue.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_queue;
    int m_dispatched = 0;
};

TEST(PageWorker, UpdatesArriveInOrderAndFinishComesLast) {
    TestLoop loop;
    lp::PageWorker worker(loop.Dispatcher());
    std::vector<int> seen;
    bool finished = false;
    constexpr int kCount = 20000;
    ASSERT_TRUE(worker.Start(
        [&seen](lp::WorkerLink& link) {
            for (int i = 0; i < kCount; ++i) {
                link.Post([&seen, i] { seen.push_back(i); });
            }
        },
        [&] { finished = true; }));
    EXPECT_FALSE(worker.Start([](lp::WorkerLink&) {}, nullptr)) << "a page runs one worker at a time";
    ASSERT_TRUE(loop.RunUntil([&] { return finished; }));
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
    }
    EXPECT_FALSE(worker.IsRunning());
}

TEST(PageWorker, FastFiguresAreCoalescedToTheLatest) {
    TestLoop loop;
    lp::PageWorker worker(loop.Dispatcher());
    std::vector<int> shown;
    bool finished = false;
    std::atomic<bool> posted{false};
    ASSERT_TRUE(worker.Start(
        [&](lp::WorkerLink& link) {
            for (int i = 0; i <= 100000; ++i) {
                link.PostLatest(1, [&shown, i] { shown.push_back(i); });
            }
            posted = true;
        },
        [&] { finished = true; }));
    // Nothing is drained while the worker floods: one flush is queued, however many figures came.
    while (!posted) {
        std::this_thread::yield();
    }
    EXPECT_LE(loop.Pending(), 2u);  // the flush and, perhaps, the finish
    ASSERT_TRUE(loop.RunUntil([&] { return finished; }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back(), 100000);
}

TEST(PageWorker, StopEndsABlockedWaitPromptly) {
    TestLoop loop;
    lp::PageWorker worker(loop.Dispatcher());
    std::atomic<bool> waiting{false};
    bool finished = false;
    bool completed = true;
    ASSERT_TRUE(worker.Start(
        [&](lp::WorkerLink& link) {
            waiting = true;
            const bool slept = lp::SleepFor(lp::Deadline::In(std::chrono::seconds(30)), link.Cancel());
            link.Post([&completed, slept] { completed = slept; });
        },
        [&] { finished = true; }));
    while (!waiting) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto start = Clock::now();
    worker.RequestStop();
    ASSERT_TRUE(loop.RunUntil([&] { return finished; }, std::chrono::seconds(5)));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_FALSE(completed);
    // Measured in single milliseconds; the margin only keeps a loaded machine from failing the test.
    EXPECT_LT(elapsed, lp::test::kStopLatencyBound) << "Stop took " << elapsed.count() << " ms";
}

TEST(PageWorker, GoingAwayWhileRunningDropsLaterUpdates) {
    TestLoop loop;
    std::atomic<int> delivered{0};
    std::atomic<bool> started{false};
    {
        lp::PageWorker worker(loop.Dispatcher());
        ASSERT_TRUE(worker.Start(
            [&](lp::WorkerLink& link) {
                started = true;
                while (lp::SleepFor(lp::Deadline::In(std::chrono::milliseconds(1)), link.Cancel())) {
                    link.Post([&delivered] { ++delivered; });
                }
                link.Post([&delivered] { delivered += 1000000; });
            },
            nullptr));
        while (!started) {
            std::this_thread::yield();
        }
        const auto start = Clock::now();
        ASSERT_TRUE(worker.StopAndWait(1000));
        EXPECT_LT(Clock::now() - start, lp::test::kStopLatencyBound);
    }
    const int dispatched = loop.Dispatched();
    loop.RunUntil([] { return false; }, std::chrono::milliseconds(50));
    // What had been queued may still run (the page's own queue drops it in the program); nothing new
    // was queued after the worker was stopped, in particular not its last update or its finish.
    EXPECT_EQ(loop.Dispatched(), dispatched);
    EXPECT_LT(delivered.load(), 1000000);
}

// A body that keeps on past Stop (here: it waits on a handle of the test's, not the run's) must neither
// hang the page's going nor be left without an owner: the program's reaper takes it, or, without one,
// the page waits for it.
TEST(PageWorker, AWorkerKeptPastStopIsJoinedByTheReaperOrWaitedFor) {
    for (const bool withReaper : {true, false}) {
        SCOPED_TRACE(withReaper ? "with a reaper" : "without one");
        TestLoop loop;
        std::optional<lp::ThreadReaper> reaper;
        if (withReaper) {
            reaper.emplace();
        }
        lp::CancelToken release;
        std::atomic<bool> started{false};
        std::atomic<bool> ended{false};
        {
            lp::PageWorker worker(loop.Dispatcher());
            ASSERT_TRUE(worker.Start(
                [&](lp::WorkerLink&) {
                    started = true;
                    (void)lp::SleepFor(lp::Deadline::In(std::chrono::milliseconds(
                                           withReaper ? 60000 : lp::PageWorker::kStopWaitMs + 500)),
                                       release);
                    ended = true;
                },
                nullptr));
            while (!started) {
                std::this_thread::yield();
            }
        }
        if (!withReaper) {
            EXPECT_TRUE(ended) << "the page went before its worker had ended";
            continue;
        }
        EXPECT_FALSE(ended);
        EXPECT_EQ(reaper->Adopted(), 1u);
        release.Cancel();
        reaper.reset();
        EXPECT_TRUE(ended) << "the reaper went without joining the worker";
    }
}

// A worker given up on at Stop (Echo Plus's connect) starts again at once, whatever its old thread still
// does; nothing the old run posts arrives, and the reaper takes its thread.
TEST(PageWorker, AnAbandonedRunLetsTheNextStartAtOnce) {
    TestLoop loop;
    lp::ThreadReaper reaper;
    lp::CancelToken release;
    std::atomic<bool> started{false};
    lp::PageWorker worker(loop.Dispatcher());
    ASSERT_TRUE(worker.Start(
        [&](lp::WorkerLink& link) {
            started = true;
            (void)lp::SleepFor(lp::Deadline::In(std::chrono::seconds(60)), release);
            link.Post([] { ADD_FAILURE() << "an abandoned run reached the page"; });
        },
        [] { ADD_FAILURE() << "an abandoned run finished on the page"; }));
    while (!started) {
        std::this_thread::yield();
    }
    worker.Abandon();  // the old thread sleeps on until released, long after this
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(reaper.Adopted(), 1u);

    bool finished = false;
    ASSERT_TRUE(worker.Start([](lp::WorkerLink&) {}, [&] { finished = true; }));
    EXPECT_TRUE(loop.RunUntil([&] { return finished; }));
    release.Cancel();
}

}  // namespace
