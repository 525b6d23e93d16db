#include "tools/icmpcommon/EchoStatistics.h"

#include <algorithm>

#include "core/MessageFormat.h"

namespace lp {
namespace {

std::string Milliseconds(std::uint64_t ms) {
    return Printf("%3llu ms", static_cast<unsigned long long>(ms));
}

}  // namespace

void EchoStatistics::Add(std::optional<std::uint32_t> roundTripMs) {
    ++m_sent;
    if (!roundTripMs) {
        return;
    }
    const std::uint32_t t = *roundTripMs;
    m_max = std::max(m_max, t);
    m_min = m_replies == 0 ? t : std::min(m_min, t);
    m_sum += t;
    ++m_replies;
}

EchoStatisticsTexts EchoStatistics::Texts() const {
    if (m_sent == 0) {
        return ClearedTexts();
    }
    EchoStatisticsTexts texts;
    texts.max = Milliseconds(m_max);
    texts.min = m_replies == 0 ? ClearedTexts().min : Milliseconds(m_min);
    texts.avg = Milliseconds(AverageMs());
    texts.loss = Printf("%2llu %%", static_cast<unsigned long long>(LossPercent()));
    texts.lost = std::to_string(Lost());
    return texts;
}

EchoStatisticsTexts EchoStatistics::ClearedTexts() {
    return {"0 ms", "0 ms", "0 ms", "0 %", "0"};
}

}  // namespace lp
