#include "tools/ping/engine/PingEngine.h"

#include <chrono>
#include <optional>
#include <vector>

#include "core/HostLookup.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/OneRunPerProcess.h"
#include "core/Socket.h"
#include "icmp/IcmpEcho.h"
#include "tools/icmpcommon/IcmpRunText.h"

namespace lp::ping {
namespace {

constexpr std::uint8_t kTimeToLive = 255;
constexpr std::uint8_t kPayloadByte = 0xFF;
constexpr const char* kUnknownName = "Unknown";

struct PingRun;

// The responding host's name, looked up once per run on the first reply.
class NameCache {
public:
    explicit NameCache(bool enabled) : m_enabled(enabled) {}

    std::string NameOf(const IpAddress& address, const CancelToken& cancel) {
        if (!m_enabled) {
            return {};
        }
        if (!m_name) {
            const NameLookup found = LookupHostName(address, cancel);
            if (found.status == LookupStatus::Cancelled) {
                return {};  // not a failed lookup: the run is ending
            }
            m_name = found.status == LookupStatus::Ok ? found.name : kUnknownName;
        }
        return *m_name;
    }

private:
    bool m_enabled;
    std::optional<std::string> m_name;
};

RunEnd SendAll(const Options& options, const IpAddress& destination, CIcmpEcho& echo,
               const CancelToken& cancel, const RowSink& sink) {
    const std::vector<std::uint8_t> payload(options.packetSize, kPayloadByte);
    EchoStatistics statistics;
    NameCache names(options.nameLookup);
    for (std::uint64_t i = 0; options.endless || i < options.numPings; ++i) {
        if (cancel.IsCancelled()) {
            return {Outcome::Stopped};
        }
        const std::optional<IcmpEchoReply> reply =
            echo.SendEcho(destination, payload, IcmpEchoOptions{kTimeToLive, 0},
                          std::chrono::milliseconds(options.timeoutMs), cancel);
        if (cancel.IsCancelled()) {
            return {Outcome::Stopped};
        }
        PingRow row;
        row.number = i + 1;
        row.replied = reply.has_value();
        if (reply) {
            row.address = reply->address;
            row.timeMs = reply->RoundTripMs();
            row.hostName = names.NameOf(reply->address, cancel);
        }
        statistics.Add(row.replied ? std::optional(row.timeMs) : std::nullopt);
        sink(row, statistics);
        if (!SleepFor(Deadline::In(std::chrono::milliseconds(options.delayMs)), cancel)) {
            return {Outcome::Stopped};
        }
    }
    return {Outcome::Finished};
}

}  // namespace

RunEnd Run(const Options& options, const CancelToken& cancel, const RowSink& sink) {
    const OneRunPerProcess<PingRun> exclusive;
    if (!exclusive.Owned()) {
        return {Outcome::AlreadyRunning};
    }
    const IpLookup lookup = LookupAddress(options.target, options.family, cancel);
    if (lookup.status != LookupStatus::Ok) {
        return {lookup.status == LookupStatus::Cancelled ? Outcome::Stopped : Outcome::Unresolved};
    }
    CIcmpEcho echo;
    switch (echo.Open(lookup.address.GetFamily())) {
        case IcmpOpenStatus::Ok:
            break;
        case IcmpOpenStatus::NotPermitted:
            return {Outcome::NotPermitted, echo.OpenError()};
        case IcmpOpenStatus::Failed:
            return {Outcome::OpenFailed, echo.OpenError()};
    }
    const RunEnd end = SendAll(options, lookup.address, echo, cancel, sink);
    echo.Close();
    return end;
}

std::string FailureText(const RunEnd& end, const std::string& host) {
    switch (end.outcome) {
        case Outcome::Unresolved:
            return FormatMessage(msg::kUnableToResolveAddress, {host});
        case Outcome::NotPermitted:
            return IcmpOpenFailureText(IcmpOpenStatus::NotPermitted, end.error);
        case Outcome::OpenFailed:
            return IcmpOpenFailureText(IcmpOpenStatus::Failed, end.error);
        case Outcome::Finished:
        case Outcome::Stopped:
        case Outcome::AlreadyRunning:
            break;
    }
    return {};
}

}  // namespace lp::ping
