#include "framework/WorkerLink.h"

#include <QMetaObject>
#include <utility>

WorkerLink::WorkerLink(QObject* receiver) : m_receiver(receiver) {}

void WorkerLink::Post(std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    if (m_receiver == nullptr) {
        return;
    }
    // Queued calls to one receiver are delivered in posting order; the receiver's destruction removes
    // any still pending, and Detach() runs on its thread before that.
    QMetaObject::invokeMethod(m_receiver, std::move(fn), Qt::QueuedConnection);
}

void WorkerLink::PostLatest(int key, std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    if (m_receiver == nullptr) {
        return;
    }
    auto [it, inserted] = m_latest.insert_or_assign(key, std::move(fn));
    (void)it;
    if (!inserted) {
        return;  // a flush for this key is already queued; it will run the newest closure
    }
    QMetaObject::invokeMethod(
        m_receiver,
        [self = shared_from_this(), key] {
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
        },
        Qt::QueuedConnection);
}

void WorkerLink::Detach() {
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
    m_latest.clear();
}
