#include "tools/daytime/engine/DaytimeCommand.h"

#include <ostream>

#include "cli/CliArgs.h"
#include "cli/HostCheck.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/common/CommandRun.h"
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
    if (!cli::CheckHost(io, host, true)) {
        return cli::kExitBadInput;
    }
    const Transport transport = args.Has("udp") ? Transport::Udp : Transport::Tcp;
    cli::Result result =
        NewResult("daytime",
                  {{"server", host}, {"protocol", std::string(transport == Transport::Udp ? "udp" : "tcp")}});
    const Result reply = AskDaytime(
        {.target = Target::From(host), .transport = transport, .family = cli::FamilyOf(io)}, cancel);
    const bool replied = reply.outcome == Outcome::Replied;
    if (replied) {
        result.rows.push_back({{"text", reply.text}});
    }
    const std::string report = replied ? Report(host, reply.text) : std::string();
    if (io.Ended()) {
        return EndRun(io, result, report, cli::EndedText(io));  // a line cut short is what arrived
    }
    switch (reply.outcome) {
        case Outcome::Replied:
            return EndRun(io, result, report, "");
        case Outcome::NotConnected:
            return EndRun(io, result, "", FormatMessage(msg::kUnableToConnect, {host}));
        case Outcome::NoReply:
        case Outcome::TimedOut:
        case Outcome::Cancelled:
            break;
    }
    return EndRun(io, result, "", FormatMessage(kNoReply, {host}));
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "daytime", "Daytime: the date and time text of a daytime server (RFC 867)",
        "[--udp] HOST\n"
        "  --udp           ask with a datagram and wait 5 s for the answer (default: TCP)\n"
        "  --timeout S     the whole run, in seconds (default 60)\n"
        "Rows: one, the server's text.\n"
        "Example: linkprober-cli daytime --format json 192.0.2.13",
        &Run};
    return command;
}

}  // namespace lp::daytime
