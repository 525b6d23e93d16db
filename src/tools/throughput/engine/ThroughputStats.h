#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace lp::throughput {

// The six value boxes, as shown.
struct FigureTexts {
    std::string max;
    std::string min;
    std::string avg;
    std::string rate;
    std::string totalTime;
    std::string totalSize;
};

// The running figures of the measured transfers. Times are kept in microseconds, so a run of fast pieces
// adds up to its true length rather than to a sum of rounded milliseconds.
class Statistics final {
public:
    void Add(std::chrono::microseconds time, std::uint64_t bytes);
    std::uint64_t Count() const { return m_count; }
    std::uint64_t Bytes() const { return m_bytes; }
    std::chrono::microseconds Total() const { return m_total; }
    // The longest and the shortest transfer; 0 while there is none.
    std::chrono::microseconds Max() const { return m_max; }
    std::chrono::microseconds Min() const { return m_count == 0 ? std::chrono::microseconds(0) : m_min; }
    FigureTexts Texts() const;
    static FigureTexts ClearedTexts();

private:
    std::uint64_t m_count = 0;
    std::chrono::microseconds m_total{0};
    std::chrono::microseconds m_max{0};
    std::chrono::microseconds m_min{std::chrono::microseconds::max()};
    std::uint64_t m_bytes = 0;
};

}  // namespace lp::throughput
