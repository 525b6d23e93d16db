#include "core/LookupPool.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <utility>

namespace lp {
namespace {

std::atomic<LookupPool::Ticket> g_nextTicket{1};

// Cancellation is let in only around a lookup, so that a pool thread can be ended only inside the system
// call it is blocked in, never in the pool's own waits.
class CancellableSpan final {
public:
    CancellableSpan() { ::pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &m_old); }
    ~CancellableSpan() { ::pthread_setcancelstate(m_old, nullptr); }
    CancellableSpan(const CancellableSpan&) = delete;
    CancellableSpan& operator=(const CancellableSpan&) = delete;

private:
    int m_old = PTHREAD_CANCEL_DISABLE;
};

}  // namespace

LookupPool::LookupPool(std::size_t threads) : m_maxThreads(std::max<std::size_t>(1, threads)) {}

LookupPool::~LookupPool() {
    Leave();
    Close();
}

std::optional<LookupPool::Ticket> LookupPool::Submit(Job job) {
    const Ticket ticket = g_nextTicket.fetch_add(1);
    const bool queued =
        WithCurrent([&](LookupPool* pool) { return pool != nullptr && pool->Queue(ticket, std::move(job)); });
    return queued ? std::optional(ticket) : std::nullopt;
}

void LookupPool::Withdraw(Ticket ticket) {
    WithCurrent([ticket](LookupPool* pool) {
        if (pool != nullptr) {
            pool->Remove(ticket);
        }
    });
}

std::size_t LookupPool::Threads() const {
    const std::lock_guard lock(m_mutex);
    return m_threads.size();
}

std::size_t LookupPool::Queued() const {
    const std::lock_guard lock(m_mutex);
    return m_queue.size();
}

std::size_t LookupPool::Running() const {
    const std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count(m_running.begin(), m_running.end(), true));
}

bool LookupPool::Queue(Ticket ticket, Job job) {
    const std::lock_guard lock(m_mutex);
    if (m_closing) {
        return false;
    }
    if (m_idle <= m_queue.size() && m_threads.size() < m_maxThreads) {
        try {
            m_threads.emplace_back([this, index = m_threads.size()] { Serve(index); });
            m_running.push_back(false);
        } catch (const std::system_error&) {
            if (m_threads.empty()) {
                return false;  // no thread at all: the caller runs it
            }
        }
    }
    m_queue.push_back({ticket, std::move(job)});
    m_wake.notify_one();
    return true;
}

void LookupPool::Remove(Ticket ticket) {
    Job dropped;  // destroyed outside the lock
    const std::lock_guard lock(m_mutex);
    const auto found =
        std::find_if(m_queue.begin(), m_queue.end(), [ticket](const Entry& q) { return q.ticket == ticket; });
    if (found != m_queue.end()) {
        dropped = std::move(found->job);
        m_queue.erase(found);
    }
}

std::optional<LookupPool::Entry> LookupPool::Next(std::size_t index) {
    std::unique_lock lock(m_mutex);
    m_running[index] = false;
    ++m_idle;
    m_wake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
    --m_idle;
    if (m_closing) {
        return std::nullopt;
    }
    std::optional<Entry> next(std::move(m_queue.front()));
    m_queue.pop_front();
    m_running[index] = true;
    return next;
}

void LookupPool::Serve(std::size_t index) {
    ::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    while (std::optional<Entry> next = Next(index)) {
        const CancellableSpan span;
        next->job(true);
    }
}

void LookupPool::Close() {
    std::deque<Entry> dropped;
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
        dropped.swap(m_queue);
        // A lookup blocked on a silent name server would hold the exit for the resolver's whole timeout
        // (attempts times servers times seconds); its result is dropped anyway, so it is ended here. The
        // thread leaves through its cancellation point and is joined below.
        for (std::size_t i = 0; kEndsBlockedLookups && i < m_threads.size(); ++i) {
            if (m_running[i]) {
                ::pthread_cancel(m_threads[i].native_handle());
            }
        }
        m_wake.notify_all();
    }
    for (Entry& queued : dropped) {
        queued.job(false);
    }
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

}  // namespace lp
