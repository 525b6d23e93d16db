#pragma once

#include <atomic>

namespace lp {

// Some tools allow only one run of themselves in the whole process: a second run that finds the tool's
// flag taken ends at once. The flag is released when the owning run ends.
class ExclusiveRun final {
public:
    explicit ExclusiveRun(std::atomic<bool>& flag) : m_flag(flag), m_owned(!flag.exchange(true)) {}
    ~ExclusiveRun() {
        if (m_owned) {
            m_flag.store(false);
        }
    }
    ExclusiveRun(const ExclusiveRun&) = delete;
    ExclusiveRun& operator=(const ExclusiveRun&) = delete;

    bool Owned() const { return m_owned; }

private:
    std::atomic<bool>& m_flag;
    bool m_owned;
};

}  // namespace lp
