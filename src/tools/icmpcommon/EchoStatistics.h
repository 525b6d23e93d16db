#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lp {

// The value boxes of a run of echo requests. Every value has a text of its own for the page and the report.
struct EchoStatisticsTexts {
    std::string max;
    std::string min;
    std::string avg;
    std::string loss;
    std::string lost;
};

// Running figures of a run of echo requests: replies and losses, fastest and slowest answer, average.
class EchoStatistics final {
public:
    // One request's outcome: its round-trip time, or nullopt when it was lost.
    void Add(std::optional<std::uint32_t> roundTripMs);

    std::uint64_t Sent() const { return m_sent; }
    std::uint64_t Lost() const { return m_sent - m_replies; }
    std::uint64_t Replies() const { return m_replies; }
    bool AnyLost() const { return Lost() != 0; }
    // Over the replies; 0 before the first.
    std::uint32_t MinMs() const { return m_min; }
    std::uint32_t MaxMs() const { return m_max; }
    std::uint64_t AverageMs() const { return m_replies == 0 ? 0 : m_sum / m_replies; }
    // In whole per cent, as the Loss box shows it; 0 before the first request.
    std::uint64_t LossPercent() const { return m_sent == 0 ? 0 : Lost() * 100 / m_sent; }

    // The average is taken over the replies only (a lost request has no time), and Min keeps its cleared
    // text until there is a reply to measure.
    EchoStatisticsTexts Texts() const;
    // What the boxes show before the first request and after Clear.
    static EchoStatisticsTexts ClearedTexts();

private:
    std::uint64_t m_sent = 0;
    std::uint64_t m_replies = 0;
    std::uint64_t m_sum = 0;  // milliseconds; wide enough for every address of a range
    std::uint32_t m_max = 0;
    std::uint32_t m_min = 0;
};

}  // namespace lp
