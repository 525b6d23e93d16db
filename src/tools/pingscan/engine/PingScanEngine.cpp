#include "tools/pingscan/engine/PingScanEngine.h"

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "core/HostLookup.h"
#include "core/OneRunPerProcess.h"
#include "core/RangeWalk.h"
#include "core/Socket.h"
#include "icmp/IcmpEcho.h"

namespace lp::pingscan {
namespace {

struct PingScanRun;

class Scanner final {
public:
    Scanner(const Options& options, CIcmpEcho& echo, const CancelToken& cancel)
        : m_options(options), m_echo(echo), m_cancel(cancel), m_payload(options.packetSize, 0xFF) {}

    // False when Stop came while the request waited: the address leaves no trace.
    bool Ping(Ipv4 address, Probe& probe) {
        probe.address = address;
        const std::optional<IcmpEchoReply> reply = m_echo.SendEcho(
            address, m_payload, IcmpEchoOptions{}, std::chrono::milliseconds(m_options.timeoutMs), m_cancel);
        if (m_cancel.IsCancelled()) {
            return false;
        }
        probe.replied = reply.has_value();
        probe.number = ++m_count;
        probe.from = reply ? reply->address : 0;
        probe.roundTripMs = reply ? reply->RoundTripMs() : 0;
        m_statistics.Add(probe.replied ? std::optional(probe.roundTripMs) : std::nullopt);
        if (m_options.lookup) {
            NameLookup found = LookupHostName(address, m_cancel);
            probe.name = found.status == LookupStatus::Ok ? std::move(found.name) : std::string("Unknown");
        }
        return true;
    }

    const EchoStatistics& Statistics() const { return m_statistics; }

private:
    const Options& m_options;
    CIcmpEcho& m_echo;
    const CancelToken& m_cancel;
    const std::vector<std::uint8_t> m_payload;
    EchoStatistics m_statistics;
    std::uint64_t m_count = 0;
};

}  // namespace

Result Scan(const Options& options, const ProbeSink& sink, const CancelToken& cancel) {
    Result result;
    const OneRunPerProcess<PingScanRun> run;
    if (!run.Owned()) {
        result.outcome = Outcome::Busy;
        return result;
    }
    result.outcome = ResolveRange<Outcome>(options.start, options.end, result, cancel);
    if (result.outcome != Outcome::Finished) {
        return result;
    }
    CIcmpEcho echo;
    result.openStatus = echo.Open();
    if (result.openStatus != IcmpOpenStatus::Ok) {
        result.outcome = Outcome::OpenFailed;
        result.openError = echo.OpenError();
        return result;
    }
    Scanner scanner(options, echo, cancel);
    WalkRange(result.first, result.last, [&](Ipv4 address) {
        Probe probe;
        if (cancel.IsCancelled() || !scanner.Ping(address, probe)) {
            return false;
        }
        sink(probe, scanner.Statistics());
        return SleepFor(Deadline::In(std::chrono::milliseconds(options.delayMs)), cancel);
    });
    echo.Close();
    result.outcome = cancel.IsCancelled() ? Outcome::Cancelled : Outcome::Finished;
    return result;
}

}  // namespace lp::pingscan
