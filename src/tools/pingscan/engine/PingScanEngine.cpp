#include "tools/pingscan/engine/PingScanEngine.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/HostLookup.h"
#include "core/InOrder.h"
#include "core/OneRunPerProcess.h"
#include "core/RangeWalk.h"
#include "core/Socket.h"

namespace lp::pingscan {
namespace {

struct PingScanRun;
using Clock = Deadline::Clock;

// One address's request, and its answer once settled.
struct Settled {
    IpAddress address;
    std::optional<IcmpAnswer> answer;
    std::chrono::microseconds roundTrip{0};
};

// A channel of its own per request waiting, so that the answers never mix.
struct Slot {
    std::unique_ptr<IcmpChannel> channel;
    bool busy = false;
    std::uint64_t index = 0;
    IpAddress address;
    EchoRequestKey key{};
    Clock::time_point sent{};
    Deadline until = Deadline::Never();
};

class Sweep final {
public:
    Sweep(const Options& options, const ProbeSink& sink, const ProgressSink& progress,
          const CancelToken& cancel, std::vector<Slot> slots, const AddressRange& range)
        : m_options(options),
          m_sink(sink),
          m_progress(progress),
          m_cancel(cancel),
          m_payload(options.packetSize, 0xFF),
          m_slots(std::move(slots)),
          m_range(range),
          m_order([this](Settled&& settled) { Release(std::move(settled)); }) {}

    // False on Stop.
    bool Run() {
        for (;;) {
            if (m_cancel.IsCancelled()) {
                return false;
            }
            Slot* free = FreeSlot();
            if (free != nullptr && m_more && Clock::now() >= m_sendAt) {
                Send(*free);
                continue;
            }
            if (Busy() == 0 && !m_more) {
                break;
            }
            if (!WaitAndSettle(free != nullptr && m_more)) {
                return false;
            }
        }
        // The run ends Delay after its last answer, as one request after the other does.
        return SleepFor(Deadline::At(m_sendAt), m_cancel);
    }

private:
    Slot* FreeSlot() {
        const auto it =
            std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& slot) { return !slot.busy; });
        return it == m_slots.end() ? nullptr : &*it;
    }
    std::size_t Busy() const {
        return static_cast<std::size_t>(
            std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& slot) { return slot.busy; }));
    }

    void Send(Slot& slot) {
        slot.channel->DropPending();
        slot.index = m_started++;
        slot.address = m_range.At(static_cast<std::uint32_t>(slot.index));
        m_more = m_started < m_range.count;
        slot.sent = Clock::now();
        const auto key = slot.channel->Send(slot.address, m_payload, IcmpEchoOptions{});
        m_sendAt = slot.sent + std::chrono::milliseconds(m_options.delayMs);
        if (!key) {
            Settle(slot, std::nullopt);  // a failed send is a request that got no answer
            return;
        }
        slot.key = *key;
        slot.busy = true;
        slot.until = Deadline::At(slot.sent + std::chrono::milliseconds(m_options.timeoutMs));
    }

    // Waits for an answer, a request's time-out or (when another may go) the next send; false on Stop.
    bool WaitAndSettle(bool mayStart) {
        std::vector<pollfd> fds{{m_cancel.Fd(), POLLIN, 0}};
        std::vector<Slot*> waiting;
        Deadline soonest = mayStart ? Deadline::At(m_sendAt) : Deadline::Never();
        for (Slot& slot : m_slots) {
            if (slot.busy) {
                fds.push_back({slot.channel->Fd(), POLLIN, 0});
                waiting.push_back(&slot);
                soonest = soonest.Sooner(slot.until);
            }
        }
        const int timeout =
            soonest.IsNever()
                ? -1
                : static_cast<int>(std::min<std::int64_t>(soonest.Remaining().count(), INT_MAX));
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            return false;
        }
        if (fds[0].revents != 0 || m_cancel.IsCancelled()) {
            return false;
        }
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            Slot& slot = *waiting[i];
            if (fds[i + 1].revents != 0) {
                if (auto answer = slot.channel->TakeAnswer(slot.key)) {
                    Settle(slot, std::move(answer));
                    continue;
                }
            }
            if (slot.until.Expired()) {
                Settle(slot, std::nullopt);
            }
        }
        return !m_cancel.IsCancelled();
    }

    void Settle(Slot& slot, std::optional<IcmpAnswer> answer) {
        const bool wasFull = FreeSlot() == nullptr;
        slot.busy = false;
        Settled settled{slot.address, std::move(answer), {}};
        if (settled.answer) {
            settled.roundTrip =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - slot.sent);
        }
        m_order.Settle(slot.index, std::move(settled));
        // With every request waiting, the next one leaves Delay after this one is done with, as with one.
        if (wasFull) {
            m_sendAt = std::max(m_sendAt, Clock::now() + std::chrono::milliseconds(m_options.delayMs));
        }
    }

    void Release(Settled&& settled) {
        if (m_cancel.IsCancelled()) {
            return;
        }
        Probe probe;
        probe.address = settled.address;
        probe.replied = settled.answer.has_value();
        probe.number = ++m_count;
        probe.from = settled.answer ? settled.answer->from : IpAddress();
        probe.roundTripMs = static_cast<std::uint32_t>(settled.roundTrip.count() / 1000);
        m_statistics.Add(probe.replied ? std::optional(probe.roundTripMs) : std::nullopt);
        if (m_options.lookup) {
            NameLookup found = LookupHostName(settled.address, m_cancel);
            if (found.status == LookupStatus::Cancelled) {
                return;
            }
            probe.name = found.status == LookupStatus::Ok ? std::move(found.name) : std::string("Unknown");
        }
        m_sink(probe, m_statistics);
        if (m_progress) {
            m_progress(m_count, m_range.count);
        }
    }

    using Order = InOrder<Settled, std::function<void(Settled&&)>>;

    const Options& m_options;
    const ProbeSink& m_sink;
    const ProgressSink& m_progress;
    const CancelToken& m_cancel;
    const std::vector<std::uint8_t> m_payload;
    std::vector<Slot> m_slots;
    const AddressRange m_range;
    bool m_more = true;
    std::uint64_t m_started = 0;
    Clock::time_point m_sendAt = Clock::now();
    EchoStatistics m_statistics;
    std::uint64_t m_count = 0;
    Order m_order;
};

// One channel per request that may wait at once; the first one's failure is the run's.
std::vector<Slot> OpenSlots(std::size_t count, IpAddress::Family family, Result& result) {
    std::vector<Slot> slots;
    for (std::size_t i = 0; i < count; ++i) {
        IcmpChannelOpen opened = IcmpChannel::Open(family);
        if (opened.status != IcmpOpenStatus::Ok) {
            if (slots.empty()) {
                result.openStatus = opened.status;
                result.openError = opened.error;
            }
            break;  // fewer at once rather than none
        }
        Slot slot;
        slot.channel = std::move(opened.channel);
        slots.push_back(std::move(slot));
    }
    return slots;
}

}  // namespace

Result Scan(const Options& options, const ProbeSink& sink, const CancelToken& cancel,
            const ProgressSink& progress) {
    return SweepRange<PingScanRun, Result>(
        options.start, options.end, options.family, cancel, [&](Result& result) {
            if (progress) {
                progress(0, result.range.count);
            }
            const auto wanted = std::min<std::uint64_t>(
                static_cast<std::uint64_t>(std::clamp(options.parallel, 1, kMaxParallel)),
                result.range.count);
            std::vector<Slot> slots =
                OpenSlots(static_cast<std::size_t>(wanted), result.range.first.GetFamily(), result);
            if (slots.empty()) {
                result.outcome = Outcome::OpenFailed;
                return;
            }
            const bool finished =
                Sweep(options, sink, progress, cancel, std::move(slots), result.range).Run();
            result.outcome = finished && !cancel.IsCancelled() ? Outcome::Finished : Outcome::Cancelled;
        });
}

}  // namespace lp::pingscan
