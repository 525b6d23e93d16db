#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/WorkerLink.h"

namespace lp {

// The one worker thread of a page. Start() runs body on a new thread; when body returns, onFinished
// runs on the page's thread after every update the body posted. Destroying the worker stops the run
// and waits a bounded time for it, then hands a thread still going to the program's ThreadReaper, so
// closing the window never hangs and never leaves a thread writing into a destroyed page.
class PageWorker final {
public:
    using Body = std::function<void(WorkerLink& link)>;
    static constexpr int kStopWaitMs = 1000;

    explicit PageWorker(WorkerLink::Dispatch dispatch);
    ~PageWorker();
    PageWorker(const PageWorker&) = delete;
    PageWorker& operator=(const PageWorker&) = delete;

    bool Start(Body body, std::function<void()> onFinished);
    bool IsRunning() const { return m_thread.joinable(); }
    void RequestStop();
    // Stops the run and waits up to timeoutMs for its thread; true when it has ended.
    bool StopAndWait(int timeoutMs);
    // Stops the run without waiting for it: nothing it posts arrives any more, and a thread still going
    // goes to the program's ThreadReaper, so that Start works again at once. Without a reaper it waits.
    void Abandon();

private:
    struct Completion {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    void Reap();

    WorkerLink::Dispatch m_dispatch;
    std::shared_ptr<WorkerLink> m_link;
    std::shared_ptr<Completion> m_completion;
    std::thread m_thread;
};

}  // namespace lp
