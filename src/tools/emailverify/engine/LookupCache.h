#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace lp::emailverify {

// Answers found by earlier runs, so that a repeated check does not ask the name servers again. An entry
// is used while it is younger than its lifetime; a full cache is emptied before a new entry goes in.
template <typename Value>
class LookupCache final {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMaxEntries = 500;
    static constexpr std::chrono::seconds kMaxLifetime{604800};  // 7 days

    std::optional<Value> Find(const std::string& key, Clock::time_point now) const {
        const std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(key);
        if (found == m_entries.end() || now >= found->second.expires) {
            return std::nullopt;
        }
        return found->second.value;
    }

    // lifetime is cut to kMaxLifetime; a lifetime of zero keeps nothing.
    void Add(const std::string& key, Value value, Clock::time_point now, std::chrono::seconds lifetime) {
        lifetime = std::min(lifetime, kMaxLifetime);
        if (lifetime <= std::chrono::seconds(0)) {
            return;
        }
        const std::lock_guard lock(m_mutex);
        if (m_entries.size() >= kMaxEntries && m_entries.find(key) == m_entries.end()) {
            m_entries.clear();
        }
        m_entries.insert_or_assign(key, Entry{std::move(value), now + lifetime});
    }

    std::size_t Size() const {
        const std::lock_guard lock(m_mutex);
        return m_entries.size();
    }

private:
    struct Entry {
        Value value;
        Clock::time_point expires;
    };
    mutable std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
};

}  // namespace lp::emailverify
