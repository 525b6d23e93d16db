#include "controls/RangeProgress.h"

#include <chrono>

#include "core/ProgressText.h"

namespace {

// The bar's own scale: a total of addresses times ports can pass what an int holds.
constexpr int kSteps = 1000;

}  // namespace

CRangeProgress::CRangeProgress(QWidget* parent) : QProgressBar(parent) {
    setRange(0, kSteps);
    setTextVisible(true);
    setAccessibleName(tr("Progress"));
    Reset();
}

void CRangeProgress::Show(std::uint64_t done, std::uint64_t total) {
    if (done == 0 || !m_clock.isValid()) {
        m_clock.start();
    }
    m_done = done;
    m_total = total;
    setValue(total == 0 ? 0 : static_cast<int>(done * kSteps / total));
    const auto elapsed = std::chrono::milliseconds(m_clock.elapsed());
    setFormat(QString::fromStdString(lp::ProgressText(done, total, elapsed)));
}

void CRangeProgress::Reset() {
    m_clock.invalidate();
    m_done = 0;
    m_total = 0;
    setValue(0);
    setFormat(QString());
}
