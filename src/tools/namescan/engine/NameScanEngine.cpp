#include "tools/namescan/engine/NameScanEngine.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <utility>
#include <vector>

#include "core/HostLookup.h"
#include "core/OneRunPerProcess.h"
#include "core/RangeWalk.h"

namespace lp::namescan {
namespace {

struct NameScanRun;

struct Asked {
    IpAddress address;
    PendingNameLookup lookup;
};

// The lookups under way, oldest first: the rows go out from the front as its answers come in, so the
// order is the range's whatever order the answers come in.
class Window final {
public:
    Window(const Options& options, const RowSink& sink, const ProgressSink& progress,
           const CancelToken& cancel, const AddressRange& range)
        : m_limit(static_cast<std::size_t>(std::clamp(options.parallel, 1, kMaxParallel))),
          m_sink(sink),
          m_progress(progress),
          m_cancel(cancel),
          m_range(range) {}

    // False on Stop.
    bool Run() {
        for (;;) {
            while (m_asked.size() < m_limit && m_started < m_range.count) {
                const IpAddress address = m_range.At(m_started++);
                m_asked.push_back({address, PendingNameLookup::Start(address)});
            }
            if (!HandOver()) {
                return KeepStartedRows();
            }
            if (m_asked.empty()) {
                if (m_started == m_range.count) {
                    return true;
                }
                continue;
            }
            if (!Wait()) {
                return KeepStartedRows();
            }
        }
    }

private:
    bool HandOver() {
        while (!m_asked.empty() && m_asked.front().lookup.Ready()) {
            if (m_cancel.IsCancelled()) {
                return false;
            }
            Emit(m_asked.front().lookup.Take());
        }
        return !m_cancel.IsCancelled();
    }

    void Emit(NameLookup found) {
        m_row.number += 1;
        m_row.address = m_asked.front().address;
        m_row.name = found.status == LookupStatus::Ok          ? std::move(found.name)
                     : found.status == LookupStatus::Cancelled ? std::string()
                                                               : std::string(kUnknown);
        m_asked.pop_front();
        m_sink(m_row);
        if (m_progress) {
            m_progress(m_row.number, m_range.count);
        }
    }

    // A row stands from the moment its lookup starts: on Stop every address being looked up keeps its
    // row, in order, with the name of a lookup that has answered and no name for one still waiting.
    bool KeepStartedRows() {
        while (!m_asked.empty()) {
            if (m_asked.front().lookup.Ready()) {
                Emit(m_asked.front().lookup.Take());
            } else {
                Emit({LookupStatus::Cancelled, {}});
            }
        }
        return false;
    }

    // Until the oldest lookup is answered, or Stop.
    bool Wait() {
        std::vector<pollfd> fds{{m_cancel.Fd(), POLLIN, 0}, {m_asked.front().lookup.Fd(), POLLIN, 0}};
        while (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno != EINTR) {
                return false;
            }
        }
        return fds[0].revents == 0 && !m_cancel.IsCancelled();
    }

    const std::size_t m_limit;
    const RowSink& m_sink;
    const ProgressSink& m_progress;
    const CancelToken& m_cancel;
    const AddressRange m_range;
    std::uint32_t m_started = 0;
    std::deque<Asked> m_asked;
    Row m_row;
};

}  // namespace

Result Scan(const Options& options, const RowSink& sink, const CancelToken& cancel,
            const ProgressSink& progress) {
    return SweepRange<NameScanRun, Result>(
        options.start, options.end, options.family, cancel, [&](Result& result) {
            if (progress) {
                progress(0, result.range.count);
            }
            const bool finished = Window(options, sink, progress, cancel, result.range).Run();
            result.outcome = finished && !cancel.IsCancelled() ? Outcome::Finished : Outcome::Cancelled;
        });
}

}  // namespace lp::namescan
