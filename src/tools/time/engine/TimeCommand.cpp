#include "tools/time/engine/TimeCommand.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "cli/CliArgs.h"
#include "cli/HostCheck.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/common/CommandRun.h"
#include "tools/time/engine/SystemClock.h"
#include "tools/time/engine/TimeClient.h"
#include "tools/time/engine/TimeText.h"

namespace lp::time {
namespace {

std::optional<Protocol> ProtocolNamed(const std::string& name) {
    if (name == "sntp") {
        return Protocol::Sntp;
    }
    if (name == "udp") {
        return Protocol::UdpTime;
    }
    if (name == "tcp") {
        return Protocol::TcpTime;
    }
    return std::nullopt;
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"protocol"}, {});
    if (!args.Parse(argv) || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one host" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    const std::string protocolName = args.Value("protocol").value_or("sntp");
    const std::optional<Protocol> protocol = ProtocolNamed(protocolName);
    if (!protocol) {
        io.err << "Unknown protocol " << protocolName << ": use sntp, udp or tcp\n";
        return cli::kExitBadInput;
    }
    const std::string field = Trim(args.Operands().front());
    std::string host = field;
    if (!ParseTarget(host)) {
        io.err << msg::kTargetRequired << "\n";
        return cli::kExitBadInput;
    }
    if (!cli::CheckHost(io, host, true)) {
        return cli::kExitBadInput;
    }
    cli::Result result = NewResult("time", {{"server", field}, {"protocol", protocolName}});
    const Result reply =
        GetTime({.target = Target::From(std::move(host)), .protocol = *protocol, .family = cli::FamilyOf(io)},
                cancel);
    result.statistics = {{"requests_sent", std::int64_t{reply.requestsSent}}};
    if (reply.outcome != Outcome::Ok) {
        if (io.Ended()) {
            return EndRun(io, result, "", cli::EndedText(io));
        }
        std::string failure = kUnableToObtainTime;
        if (reply.refusal) {
            failure += "\n" + FailureText(reply, {});  // the server answered, but not with a time
        }
        return EndRun(io, result, "", failure);
    }
    const TimePoint now = SystemClock().now();
    const std::int64_t difference = DifferenceSeconds(now, reply.time);
    result.rows.push_back({
        {"server_time", FormatLocalTime(reply.time.unixSeconds)},
        {"system_time", FormatLocalTime(now)},
        {"server_unix_seconds",
         static_cast<double>(reply.time.unixSeconds) + reply.time.milliseconds / 1000.0},
        {"system_unix_seconds", std::chrono::duration<double>(now.time_since_epoch()).count()},
        {"difference_seconds", difference},
    });
    return EndRun(io, result,
                  Report({field, FormatLocalTime(now), FormatLocalTime(reply.time.unixSeconds),
                          FormatDifference(difference)}),
                  "");
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "time", "Time: a time server's clock beside this computer's (SNTP or RFC 868)",
        "[--protocol sntp|udp|tcp] HOST\n"
        "  --protocol P    sntp (RFC 4330, port 123; the default), or udp or tcp (RFC 868, port 37); an\n"
        "                  answer is awaited 10 s\n"
        "  --timeout S     the whole run, in seconds (default 60)\n"
        "Rows: one, the server's time beside this computer's.\n"
        "Example: linkprober-cli time --protocol sntp --format json 192.0.2.123",
        &Run};
    return command;
}

}  // namespace lp::time
