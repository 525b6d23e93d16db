#include "tools/servicescan/engine/ServiceScanEngine.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/HostLookup.h"
#include "core/InOrder.h"
#include "core/OneRunPerProcess.h"
#include "core/RangeWalk.h"
#include "tools/servicescan/engine/AddressProbe.h"

namespace lp::servicescan {
namespace {

struct ServiceScanRun;

struct Started {
    std::uint64_t index = 0;
    std::unique_ptr<AddressProbe> probe;
};

// Up to `parallel` addresses at a time, each a state machine, all waited on with one poll beside the
// cancel handle; the rows of each address go out once those of every earlier address have.
class Sweep final {
public:
    Sweep(const Options& options, const Sinks& sinks, const CancelToken& cancel, const AddressRange& range)
        : m_options(options),
          m_sinks(sinks),
          m_cancel(cancel),
          m_range(range),
          m_order([this](std::vector<Row>&& rows) { Release(std::move(rows)); }) {}

    Outcome Run() {
        for (;;) {
            if (m_cancel.IsCancelled()) {
                return Outcome::Cancelled;
            }
            if (!Fill()) {
                return Ended();
            }
            if (m_active.empty()) {
                return Outcome::Finished;
            }
            if (!WaitAndStep()) {
                return Ended();
            }
        }
    }
    // SocketFailed: errno of the socket that could not be made.
    int SocketError() const { return m_socketError; }

private:
    // A step stops short on a Stop as on a socket that cannot be made: only the second is a failure. A Stop
    // can come while the first connects are being started, not only in the wait.
    Outcome Ended() const { return m_cancel.IsCancelled() ? Outcome::Cancelled : Outcome::SocketFailed; }

    // Starts addresses until `parallel` are going or the range is done.
    bool Fill() {
        const auto limit = static_cast<std::size_t>(std::clamp(m_options.parallel, 1, kMaxParallel));
        while (m_active.size() < limit && m_started < m_range.count && !m_cancel.IsCancelled()) {
            const IpAddress address = m_range.At(static_cast<std::uint32_t>(m_started));
            Started started{m_started++, std::make_unique<AddressProbe>(address, m_options, m_sinks)};
            if (!started.probe->Begin()) {
                m_socketError = started.probe->SocketError();
                return false;
            }
            m_active.push_back(std::move(started));
            if (!Settle()) {
                return false;
            }
        }
        return true;
    }

    bool WaitAndStep() {
        std::vector<pollfd> fds{{m_cancel.Fd(), POLLIN, 0}};
        Deadline soonest = Deadline::Never();
        for (const Started& started : m_active) {
            fds.push_back({started.probe->Fd(), started.probe->Events(), 0});
            soonest = soonest.Sooner(started.probe->Until());
        }
        const int timeout =
            soonest.IsNever()
                ? -1
                : static_cast<int>(std::min<std::int64_t>(soonest.Remaining().count(), INT_MAX));
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            m_socketError = errno;
            return false;
        }
        if (fds[0].revents != 0 || m_cancel.IsCancelled()) {
            return false;
        }
        const auto now = Deadline::Clock::now();
        std::size_t i = 1;
        for (Started& started : m_active) {
            const short revents = fds[i++].revents;
            bool ok = true;
            if (revents != 0) {
                ok = started.probe->OnReady();
            } else if (started.probe->Until().Expired(now)) {
                ok = started.probe->OnTimeout();
            }
            if (!ok) {
                m_socketError = started.probe->SocketError();
                return false;
            }
        }
        return Settle();
    }

    // Hands the finished addresses to the order. The address whose rows go out next shows each row as
    // soon as it is found, as a run of one address at a time does; the others hold theirs until it is
    // their turn. A Stop meanwhile hands nothing more over.
    bool Settle() {
        for (auto it = m_active.begin(); it != m_active.end();) {
            if (it->probe->Done() && it->index != m_order.Next()) {
                m_order.Settle(it->index, it->probe->TakeRows());
                it = m_active.erase(it);
            } else {
                ++it;
            }
        }
        for (;;) {
            if (m_cancel.IsCancelled()) {
                return false;
            }
            const auto head = std::find_if(m_active.begin(), m_active.end(), [this](const Started& started) {
                return started.index == m_order.Next();
            });
            if (head == m_active.end()) {
                ReportProgress();
                return true;
            }
            Release(head->probe->TakeRows());
            if (!head->probe->Done()) {
                ReportProgress();
                return true;
            }
            m_order.Settle(head->index, {});
            m_active.erase(head);
        }
    }

    void Release(std::vector<Row>&& rows) {
        for (Row& row : rows) {
            row.hostName = HostName(row.address);
            if (m_cancel.IsCancelled()) {
                return;  // a Stop during the lookup
            }
            if (m_sinks.row) {
                m_sinks.row(row);
            }
        }
    }

    void ReportProgress() {
        if (m_sinks.progress && m_order.Next() != m_reported) {
            m_reported = m_order.Next();
            m_sinks.progress(m_reported, m_range.count);
        }
    }

    // The address's name when the lookup is on, asked once for all the rows of an address.
    std::string HostName(const IpAddress& address) {
        if (!m_options.lookup) {
            return {};
        }
        if (m_named != address || !m_name) {
            NameLookup found = LookupHostName(address, m_cancel);
            m_named = address;
            m_name = found.status == LookupStatus::Ok ? std::move(found.name) : std::string(kUnknown);
        }
        return *m_name;
    }

    using Order = InOrder<std::vector<Row>, std::function<void(std::vector<Row>&&)>>;

    const Options& m_options;
    const Sinks& m_sinks;
    const CancelToken& m_cancel;
    const AddressRange m_range;
    std::uint64_t m_started = 0;
    std::uint64_t m_reported = 0;
    int m_socketError = 0;
    std::list<Started> m_active;
    Order m_order;
    IpAddress m_named;
    std::optional<std::string> m_name;
};

}  // namespace

Result Scan(const Options& options, const Sinks& sinks, const CancelToken& cancel) {
    return SweepRange<ServiceScanRun, Result>(options.start, options.end, options.family, cancel,
                                              [&](Result& result) {
                                                  if (sinks.progress) {
                                                      sinks.progress(0, result.range.count);
                                                  }
                                                  Sweep sweep(options, sinks, cancel, result.range);
                                                  result.outcome = sweep.Run();
                                                  if (result.outcome == Outcome::SocketFailed) {
                                                      result.socketError = sweep.SocketError();
                                                  }
                                              });
}

}  // namespace lp::servicescan
