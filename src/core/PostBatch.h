#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/WorkerLink.h"

namespace lp {

// Items a worker may produce faster than the window can show them one by one (the rows of a scan). Each
// Add queues at most one delivery on the page's thread, and that delivery hands over, in order, every item
// added until it runs. Anything the worker posts after an Add runs after the item has been delivered.
template <class Item>
class PostBatch final {
public:
    using Deliver = std::function<void(std::vector<Item>&& items)>;

    // deliver runs on the page's thread; key must be unique among the run's PostLatest keys.
    PostBatch(WorkerLink& link, int key, Deliver deliver)
        : m_link(link), m_key(key), m_shared(std::make_shared<Shared>()) {
        m_shared->deliver = std::move(deliver);
    }

    void Add(Item item) {
        {
            std::lock_guard lock(m_shared->mutex);
            m_shared->items.push_back(std::move(item));
        }
        m_link.PostLatest(m_key, [shared = m_shared] {
            std::vector<Item> items;
            {
                std::lock_guard lock(shared->mutex);
                items.swap(shared->items);
            }
            if (!items.empty()) {
                shared->deliver(std::move(items));
            }
        });
    }

private:
    struct Shared {
        std::mutex mutex;
        std::vector<Item> items;
        Deliver deliver;
    };

    WorkerLink& m_link;
    int m_key;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace lp
