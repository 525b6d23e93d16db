#include "core/PageWorker.h"

#include <chrono>
#include <utility>

#include "core/ThreadReaper.h"

namespace lp {

PageWorker::PageWorker(WorkerLink::Dispatch dispatch) : m_dispatch(std::move(dispatch)) {}

PageWorker::~PageWorker() {
    if (!StopAndWait(kStopWaitMs)) {
        // A call that keeps on past the stop (none should) must not hang the window's closing.
        Abandon();
    }
}

void PageWorker::Abandon() {
    if (StopAndWait(0)) {
        return;
    }
    // The program's reaper joins the thread at exit. It owns only shared state and can no longer reach
    // the page, whose link is detached.
    if (!ThreadReaper::Adopt(m_thread)) {
        m_thread.join();
    }
}

bool PageWorker::Start(Body body, std::function<void()> onFinished) {
    if (IsRunning()) {
        return false;
    }
    m_link = std::make_shared<WorkerLink>(m_dispatch);
    m_completion = std::make_shared<Completion>();
    m_thread = std::thread([link = m_link, completion = m_completion, body = std::move(body),
                            finished = std::move(onFinished), this]() mutable {
        body(*link);
        // Runs after every update the body posted; `this` is valid there, since the page (which owns
        // the worker) detaches the link before it goes away.
        link->Post([this, finished = std::move(finished)] {
            Reap();
            if (finished) {
                finished();
            }
        });
        std::lock_guard lock(completion->mutex);
        completion->done = true;
        completion->cv.notify_all();
    });
    return true;
}

void PageWorker::RequestStop() {
    if (m_link) {
        m_link->RequestStop();
    }
}

bool PageWorker::StopAndWait(int timeoutMs) {
    if (!m_thread.joinable()) {
        return true;
    }
    // Detached first, so that nothing the worker does on its way out reaches a page that is going.
    m_link->Detach();
    m_link->RequestStop();
    {
        std::unique_lock lock(m_completion->mutex);
        if (!m_completion->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                       [this] { return m_completion->done; })) {
            return false;
        }
    }
    m_thread.join();
    return true;
}

void PageWorker::Reap() {
    if (m_thread.joinable()) {
        m_thread.join();  // the body has returned; only the thread's last steps remain
    }
}

}  // namespace lp
