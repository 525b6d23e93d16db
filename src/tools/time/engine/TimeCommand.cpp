#include "tools/time/engine/TimeCommand.h"

#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "cli/CliArgs.h"
#include "core/Messages.h"
#include "core/Text.h"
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
    const Result result = GetTime({Target::From(std::move(host)), *protocol}, cancel);
    if (result.outcome != Outcome::Ok) {
        io.err << kUnableToObtainTime << "\n";
        if (result.refusal) {
            io.err << FailureText(result, {}) << "\n";  // the server answered, but not with a time
        }
        return cli::kExitRunFailed;
    }
    const TimePoint now = SystemClock().now();
    io.out << Report({field, FormatLocalTime(now), FormatLocalTime(result.time.unixSeconds),
                      FormatDifference(DifferenceSeconds(now, result.time))});
    return cli::kExitOk;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{"time",
                                      "Time: a time server's clock beside this computer's (SNTP or RFC 868)",
                                      "[--protocol sntp|udp|tcp] HOST", &Run};
    return command;
}

}  // namespace lp::time
