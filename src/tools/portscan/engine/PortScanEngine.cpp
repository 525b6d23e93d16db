#include "tools/portscan/engine/PortScanEngine.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

#include "core/InOrder.h"
#include "core/OneRunPerProcess.h"
#include "core/RangeWalk.h"
#include "tools/portscan/engine/PortProbe.h"

namespace lp::portscan {

struct PortScanRun;

namespace {

// The probes of the run in the order a one-at-a-time scan makes them: every port of an address, then
// the next address.
class ProbeOrder final {
public:
    ProbeOrder(const AddressRange& range, std::uint16_t firstPort, std::uint16_t lastPort)
        : m_range(range),
          m_port(firstPort),
          m_firstPort(firstPort),
          m_lastPort(lastPort),
          m_more(firstPort <= lastPort) {}

    bool More() const { return m_more; }
    IpAddress Address() const { return m_range.At(m_index); }
    // Every probe of the run.
    std::uint64_t Total() const {
        return m_firstPort > m_lastPort ? 0 : std::uint64_t{m_range.count} * (m_lastPort - m_firstPort + 1u);
    }
    std::uint16_t Port() const { return m_port; }

    void Step() {
        if (m_port != m_lastPort) {
            ++m_port;
        } else if (m_index + 1 < m_range.count) {
            ++m_index;
            m_port = m_firstPort;
        } else {
            m_more = false;
        }
    }

private:
    AddressRange m_range;
    std::uint32_t m_index = 0;
    std::uint16_t m_port;
    std::uint16_t m_firstPort;
    std::uint16_t m_lastPort;
    bool m_more;
};

struct InFlight {
    std::uint64_t place = 0;
    PortProbe probe;
};

class Sweep final {
public:
    Sweep(const Options& options, const Events& events, const Result& range, const CancelToken& cancel)
        : m_options(options),
          m_events(events),
          m_cancel(cancel),
          m_order(range.range, options.firstPort, options.lastPort),
          m_total(m_order.Total()),
          m_release([this](std::optional<Row>&& row) {
              if (row && m_events.open) {
                  m_events.open(*row);
              }
              if (m_events.progress) {
                  m_events.progress(++m_settled, m_total);
              }
          }),
          m_parallel(static_cast<std::size_t>(std::clamp(options.parallel, 1, kMaxParallel))) {
        m_flight.reserve(m_parallel);
        m_fds.reserve(m_parallel + 1);
    }

    std::uint64_t Total() const { return m_total; }

    Outcome Run(int& socketError) {
        for (;;) {
            if (m_cancel.IsCancelled()) {
                // A port that took its connection is open though its response is cut short; the open
                // ports found beyond a probe still in flight stand, still in order.
                for (InFlight& entry : m_flight) {
                    entry.probe.OnStop();
                }
                SettleFinished();
                for (const InFlight& entry : m_flight) {
                    m_release.Settle(entry.place, std::nullopt);
                }
                return Outcome::Cancelled;
            }
            StartProbes();
            if (m_flight.empty()) {
                socketError = m_socketError;
                return m_socketError != 0 ? Outcome::SocketFailed : Outcome::Finished;
            }
            Wait();
        }
    }

private:
    // Fills the free places; after a failed socket no more probes start and the ones in flight finish.
    void StartProbes() {
        while (m_flight.size() < m_parallel && m_order.More() && m_socketError == 0 &&
               !m_cancel.IsCancelled()) {
            const IpAddress address = m_order.Address();
            const std::uint16_t port = m_order.Port();
            m_order.Step();
            if (m_events.probing) {
                m_events.probing(address, port);
            }
            PortProbe probe(address, port, m_options, TakeSpare());
            if (probe.GetState() == PortProbe::State::NoSocket) {
                m_socketError = probe.SocketError() != 0 ? probe.SocketError() : EMFILE;
                return;
            }
            const std::uint64_t place = m_started++;
            if (probe.Settled()) {
                Settle(place, probe);
            } else {
                m_flight.push_back({place, std::move(probe)});
            }
        }
    }

    Socket TakeSpare() {
        if (m_spare.empty()) {
            return Socket();
        }
        Socket spare = std::move(m_spare.back());
        m_spare.pop_back();
        return spare;
    }

    void Settle(std::uint64_t place, PortProbe& probe) {
        if (Socket spare = probe.TakeSpare(); spare.IsOpen()) {
            m_spare.push_back(std::move(spare));
        }
        std::optional<Row> row;
        if (probe.GetState() == PortProbe::State::Open) {
            row = probe.TakeRow();
        }
        m_release.Settle(place, std::move(row));
    }

    // One poll over every probe in flight and the cancel handle, until the first is ready or due.
    void Wait() {
        m_fds.clear();
        Deadline soonest = Deadline::Never();
        for (const InFlight& entry : m_flight) {
            m_fds.push_back({entry.probe.Fd(), entry.probe.Events(), 0});
            soonest = soonest.Sooner(entry.probe.Until());
        }
        m_fds.push_back({m_cancel.Fd(), POLLIN, 0});
        const int timeout = soonest.IsNever() ? -1
                                              : static_cast<int>(std::min<std::chrono::milliseconds::rep>(
                                                    soonest.Remaining().count(), INT_MAX));
        if (::poll(m_fds.data(), m_fds.size(), timeout) < 0 && errno != EINTR) {
            return;
        }
        const auto now = Deadline::Clock::now();
        for (std::size_t i = 0; i < m_flight.size(); ++i) {
            PortProbe& probe = m_flight[i].probe;
            if (m_fds[i].revents != 0) {
                probe.OnReady();
            } else if (probe.Until().Expired(now)) {
                probe.OnExpired();
            }
        }
        SettleFinished();
    }

    // Hands the settled probes to the release in the order they started, so each Settle can deliver.
    void SettleFinished() {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_flight.size(); ++i) {
            if (m_flight[i].probe.Settled()) {
                Settle(m_flight[i].place, m_flight[i].probe);
            } else if (kept++ != i) {
                m_flight[kept - 1] = std::move(m_flight[i]);
            }
        }
        m_flight.erase(m_flight.begin() + static_cast<std::ptrdiff_t>(kept), m_flight.end());
    }

    const Options& m_options;
    const Events& m_events;
    const CancelToken& m_cancel;
    ProbeOrder m_order;
    const std::uint64_t m_total;
    std::uint64_t m_settled = 0;
    InOrder<std::optional<Row>, std::function<void(std::optional<Row>&&)>> m_release;
    std::uint64_t m_started = 0;
    std::size_t m_parallel;
    std::vector<InFlight> m_flight;  // in the order they started
    std::vector<pollfd> m_fds;
    std::vector<Socket> m_spare;  // refused sockets, ready for the next probes
    int m_socketError = 0;
};

}  // namespace

Result Scan(const Options& options, const Events& events, const CancelToken& cancel) {
    return SweepRange<PortScanRun, Result>(options.start, options.end, options.family, cancel,
                                           [&](Result& result) {
                                               Sweep sweep(options, events, result, cancel);
                                               if (events.progress) {
                                                   events.progress(0, sweep.Total());
                                               }
                                               result.outcome = sweep.Run(result.socketError);
                                           });
}

}  // namespace lp::portscan
