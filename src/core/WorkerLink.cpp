#include "core/WorkerLink.h"

#include <utility>

namespace lp {

WorkerLink::WorkerLink(Dispatch dispatch) : m_dispatch(std::move(dispatch)) {}

void WorkerLink::Post(std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    if (m_dispatch) {
        m_dispatch(std::move(fn));
    }
}

void WorkerLink::PostLatest(int key, std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    if (!m_dispatch) {
        return;
    }
    const bool queued = m_latest.count(key) != 0;
    m_latest.insert_or_assign(key, std::move(fn));
    if (queued) {
        return;  // the flush already queued for this key will run the newest closure
    }
    m_dispatch([self = shared_from_this(), key] {
        std::function<void()> latest;
        {
            std::lock_guard inner(self->m_mutex);
            auto found = self->m_latest.find(key);
            if (found == self->m_latest.end()) {
                return;
            }
            latest = std::move(found->second);
            self->m_latest.erase(found);
        }
        latest();
    });
}

void WorkerLink::Detach() {
    std::lock_guard lock(m_mutex);
    m_dispatch = nullptr;
    m_latest.clear();
}

}  // namespace lp
