#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace lp {

// Results of probes that run side by side, handed on in the order the probes were started: result i
// goes out once every result before it has. A sweep numbers its probes 0, 1, 2, ... as it starts them
// and calls Settle(i, result) as each one ends, in whatever order; release(result) sees them in order,
// so the rows of a parallel run are those of a sequential one.
template <class Result, class Release>
class InOrder final {
public:
    explicit InOrder(Release release) : m_release(std::move(release)) {}

    void Settle(std::uint64_t index, Result result) {
        if (index < m_next) {
            return;  // settled already
        }
        m_waiting.insert_or_assign(index, std::move(result));
        for (auto head = m_waiting.begin(); head != m_waiting.end() && head->first == m_next;
             head = m_waiting.begin()) {
            Result ready = std::move(head->second);
            m_waiting.erase(head);
            ++m_next;
            m_release(std::move(ready));
        }
    }

    // The index of the next result to go out: every one before it has.
    std::uint64_t Next() const noexcept { return m_next; }
    // Results that have ended but wait for an earlier one.
    std::size_t Held() const noexcept { return m_waiting.size(); }

private:
    Release m_release;
    std::map<std::uint64_t, Result> m_waiting;
    std::uint64_t m_next = 0;
};

}  // namespace lp
