#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <cstdint>

// How far a sweep is through its range: a bar with "1234/65536, 0:42 left" on it. Empty until a run
// reports its range.
class CRangeProgress final : public QProgressBar {
    Q_OBJECT
public:
    explicit CRangeProgress(QWidget* parent = nullptr);

    // done of total units; done 0 starts the clock for the time left.
    void Show(std::uint64_t done, std::uint64_t total);
    void Reset();

    std::uint64_t Done() const { return m_done; }
    std::uint64_t Total() const { return m_total; }

private:
    QElapsedTimer m_clock;
    std::uint64_t m_done = 0;
    std::uint64_t m_total = 0;
};
