#include "tools/traceroute/engine/TraceRouteCommand.h"

#include <ostream>
#include <string>
#include <utility>

#include "cli/CliArgs.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/icmpcommon/IcmpRunText.h"
#include "tools/traceroute/engine/TraceRouteReport.h"

namespace lp::traceroute {
namespace {

// Why a finished trace did not reach its host, or empty when it did.
std::string ShortfallText(const Result& result, const Options& options) {
    if (result.reached) {
        return {};
    }
    if (result.outcome == Outcome::Cancelled) {
        return "Stopped before " + options.target.text + " answered";
    }
    if (result.unreachable) {
        return UnreachableNote(result, options.target.text);
    }
    return Printf("%s did not answer within %d hops", options.target.text.c_str(), options.maxHops);
}

int RunTrace(const Options& options, cli::Io& io, const CancelToken& cancel) {
    std::vector<ListRow> rows;
    const Result result = Trace(
        options, [&rows](const Hop& hop) { rows.push_back(HopCells(hop)); }, cancel);
    switch (result.outcome) {
        case Outcome::Busy:
            return cli::kExitRunFailed;
        case Outcome::NotResolved:
            io.err << FormatMessage(msg::kUnableToResolveAddress, {options.target.text}) << "\n";
            return cli::kExitRunFailed;
        case Outcome::OpenFailed:
            io.err << IcmpOpenFailureText(result.openStatus, result.openError) << "\n";
            return cli::kExitRunFailed;
        case Outcome::Cancelled:
        case Outcome::Finished:
            break;
    }
    io.out << Report({options.target.text, static_cast<int>(options.timeoutMs), kDefaultDelayMs,
                      options.packetSize, options.maxHops},
                     rows, UnreachableNote(result, options.target.text));
    const std::string shortfall = ShortfallText(result, options);
    if (!shortfall.empty()) {
        io.err << shortfall << "\n";
        return cli::kExitRunFailed;
    }
    return cli::kExitOk;
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"max-hops", "timeout", "size"}, {"lookup"});
    if (!args.Parse(argv) || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one host" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    const auto maxHops = args.Number("max-hops", kDefaultMaxHops, 0, kMaxHopsLimit);
    const auto timeout = args.Number("timeout", kDefaultTimeoutMs, 1, 32000);
    const auto size = args.Number("size", kDefaultPacketSize, 0, 4096);
    if (!maxHops || !timeout || !size) {
        io.err << args.Error() << "\n";
        return cli::kExitBadInput;
    }
    Options options;
    std::string host = args.Operands().front();
    if (!ParseTarget(host)) {
        io.err << msg::kTargetRequired << "\n";
        return cli::kExitBadInput;
    }
    options.target = Target::From(std::move(host));
    options.maxHops = static_cast<int>(*maxHops);
    options.timeoutMs = static_cast<std::uint32_t>(*timeout);
    options.packetSize = static_cast<std::uint16_t>(*size);
    options.lookup = args.Has("lookup");
    return RunTrace(options, io, cancel);
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "traceroute", "Trace Route: the routers on the way to a host, one echo request per hop",
        "[--max-hops N] [--timeout MS] [--size N] [--lookup] HOST", &Run};
    return command;
}

}  // namespace lp::traceroute
