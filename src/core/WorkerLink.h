#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "core/CancelToken.h"

namespace lp {

// The bridge between one run's worker thread and its page. The worker never touches widgets: it posts
// closures that the page's thread runs in the order they were posted. Once the page is going (Detach),
// posts are dropped, and the dispatcher discards whatever it still holds for the page.
class WorkerLink final : public std::enable_shared_from_this<WorkerLink> {
public:
    // Hands a closure to the page's thread; called with the link's lock held, so it must only queue.
    using Dispatch = std::function<void(std::function<void()>)>;

    explicit WorkerLink(Dispatch dispatch);

    const lp::CancelToken& Cancel() const { return m_cancel; }
    void RequestStop() { m_cancel.Cancel(); }
    bool StopRequested() const { return m_cancel.IsCancelled(); }

    // Runs fn on the page's thread, after everything posted before it.
    void Post(std::function<void()> fn);
    // For figures that change faster than anyone can read: only the latest fn of a key is run, and at
    // most one is queued per key, so a flood of updates cannot swamp the window.
    void PostLatest(int key, std::function<void()> fn);

    void Detach();

private:
    CancelToken m_cancel;
    std::mutex m_mutex;
    Dispatch m_dispatch;  // guarded by m_mutex; empty once detached
    std::map<int, std::function<void()>> m_latest;
};

}  // namespace lp
