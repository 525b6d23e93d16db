#pragma once

#include <atomic>

namespace lp {

// Some tools allow only one run of themselves in the whole process: a second run that finds the tool's
// run going ends at once. A tool declares it with a tag type of its own, one flag per tag:
//     struct PingRun;
//     const OneRunPerProcess<PingRun> run;
//     if (!run.Owned()) { ...busy... }
// The flag is released when the owning run ends.
template <class Tool>
class OneRunPerProcess final {
public:
    OneRunPerProcess() : m_owned(!Flag().exchange(true)) {}
    ~OneRunPerProcess() {
        if (m_owned) {
            Flag().store(false);
        }
    }
    OneRunPerProcess(const OneRunPerProcess&) = delete;
    OneRunPerProcess& operator=(const OneRunPerProcess&) = delete;

    bool Owned() const { return m_owned; }

private:
    static std::atomic<bool>& Flag() {
        static std::atomic<bool> running{false};
        return running;
    }

    bool m_owned;
};

}  // namespace lp
