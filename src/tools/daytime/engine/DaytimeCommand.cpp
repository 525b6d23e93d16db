#include "tools/daytime/engine/DaytimeCommand.h"

#include <ostream>

#include "cli/CliArgs.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/daytime/engine/DaytimeEngine.h"

namespace lp::daytime {
namespace {

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({}, {"udp"});
    if (!args.Parse(argv) || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one host" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    std::string host = args.Operands().front();
    if (!ParseTarget(host)) {
        io.err << msg::kTargetRequired << "\n";
        return cli::kExitBadInput;
    }
    const Transport transport = args.Has("udp") ? Transport::Udp : Transport::Tcp;
    const Result result = AskDaytime({Target::From(host), transport}, cancel);
    switch (result.outcome) {
        case Outcome::Replied:
            io.out << Report(host, result.text);
            return cli::kExitOk;
        case Outcome::NotConnected:
            io.err << FormatMessage(msg::kUnableToConnect, {host}) << "\n";
            return cli::kExitRunFailed;
        case Outcome::NoReply:
        case Outcome::TimedOut:
        case Outcome::Cancelled:
            break;
    }
    io.err << FormatMessage(kNoReply, {host}) << "\n";
    return cli::kExitRunFailed;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "daytime", "Daytime: the date and time text of a daytime server (RFC 867)", "[--udp] HOST", &Run};
    return command;
}

}  // namespace lp::daytime
