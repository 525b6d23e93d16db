#include "tools/throughput/engine/ThroughputStats.h"

#include "core/MessageFormat.h"

namespace lp::throughput {
namespace {

unsigned long long Ms(std::chrono::microseconds time) {
    return static_cast<unsigned long long>(time.count() / 1000);
}

}  // namespace

void Statistics::Add(std::chrono::microseconds time, std::uint64_t bytes) {
    ++m_count;
    m_total += time;
    m_bytes += bytes;
    m_max = std::max(m_max, time);
    m_min = std::min(m_min, time);
}

FigureTexts Statistics::Texts() const {
    if (m_count == 0) {
        return ClearedTexts();
    }
    const auto totalUs = static_cast<unsigned long long>(m_total.count());
    const unsigned long long rate = totalUs == 0 ? 0 : m_bytes * 1000000ULL / totalUs;
    const unsigned long long totalMs = Ms(m_total);
    // The fraction in hundredths of a Kb: 1536 bytes are "1.50 Kb".
    const unsigned long long kb = m_bytes / 1024;
    const unsigned long long hundredths = m_bytes % 1024 * 100 / 1024;
    return {Printf("%llu ms", Ms(m_max)),
            Printf("%llu ms", Ms(m_min)),
            Printf("%llu ms", Ms(m_total / static_cast<long long>(m_count))),
            Printf("%llu bps", rate),
            Printf("%llu.%03llu sec", totalMs / 1000, totalMs % 1000),
            Printf("%llu.%02llu Kb", kb, hundredths)};
}

FigureTexts Statistics::ClearedTexts() {
    return {"0 ms", "0 ms", "0 ms", "0 bps", "0 ms", "0 Kb"};
}

}  // namespace lp::throughput
