#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "core/CancelToken.h"

// The bridge between one run's worker thread and its page. The worker never touches widgets: it posts
// closures that the user-interface thread runs in the order they were posted. Once the page is gone
// (Detach), posts are dropped, and whatever was queued is discarded with the page object itself.
class WorkerLink final : public std::enable_shared_from_this<WorkerLink> {
public:
    explicit WorkerLink(QObject* receiver);

    const lp::CancelToken& Cancel() const { return m_cancel; }
    void RequestStop() { m_cancel.Cancel(); }
    bool StopRequested() const { return m_cancel.IsCancelled(); }

    // Runs fn on the receiver's thread, after everything posted before it.
    void Post(std::function<void()> fn);
    // For figures that change faster than anyone can read: only the latest fn of a key is run, and at
    // most one is queued per key, so a flood of updates cannot swamp the window.
    void PostLatest(int key, std::function<void()> fn);

    void Detach();

private:
    lp::CancelToken m_cancel;
    std::mutex m_mutex;
    QObject* m_receiver;  // guarded by m_mutex; null once detached
    std::map<int, std::function<void()>> m_latest;
};
