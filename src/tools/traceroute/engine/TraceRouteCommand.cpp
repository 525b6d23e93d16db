#include "tools/traceroute/engine/TraceRouteCommand.h"

#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "cli/CliArgs.h"
#include "core/HostText.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/icmpcommon/EchoCli.h"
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

cli::Fields Inputs(const Options& options) {
    return {{"host", options.target.text},
            {"max_hops", std::int64_t{options.maxHops}},
            {"timeout_ms", std::int64_t{options.timeoutMs}},
            {"packet_size", std::int64_t{options.packetSize}},
            {"lookup", options.lookup},
            {"family", EchoFamilyName(options.family)}};
}

cli::Fields HopFields(const Hop& hop, bool lookup) {
    cli::Fields fields{{"hop", std::int64_t{hop.number}},
                       {"replied", hop.replied},
                       {"address", hop.replied ? cli::Value{hop.address.ToString()} : cli::Value{}},
                       {"time_ms", hop.replied ? cli::Value{std::int64_t{hop.roundTripMs}} : cli::Value{}},
                       {"unreachable", hop.replied && hop.unreachable && !hop.mustFragment}};
    if (lookup) {
        fields.push_back({"name", hop.replied ? cli::Value{hop.name} : cli::Value{}});
    }
    return fields;
}

cli::Fields Summary(const Result& result) {
    const bool traced = result.outcome == Outcome::Finished || result.outcome == Outcome::Cancelled;
    return {{"destination", traced ? cli::Value{result.destination.ToString()} : cli::Value{}},
            {"reached", result.reached},
            {"hops", std::int64_t{result.hops}}};
}

// The message of a trace that could not run; empty when it ran.
std::string FailureText(const Result& result, const Options& options) {
    switch (result.outcome) {
        case Outcome::NotResolved:
            return FormatMessage(msg::kUnableToResolveAddress, {options.target.text});
        case Outcome::OpenFailed:
            return IcmpOpenFailureText(result.openStatus, result.openError);
        case Outcome::Busy:
        case Outcome::Cancelled:
        case Outcome::Finished:
            break;
    }
    return {};
}

int RunTrace(const Options& options, cli::Io& io, const CancelToken& cancel) {
    const bool text = io.options.format == cli::Format::Text;
    cli::Result output{"traceroute", Inputs(options), {}, {}, std::nullopt};
    cli::RowWriter writer(io, output);
    std::vector<ListRow> rows;
    const Result result = Trace(
        options,
        [&](const Hop& hop) {
            if (writer.Live() && text && rows.empty()) {
                io.out << ListLine(Columns());
            }
            rows.push_back(HopCells(hop));
            writer.Add(HopFields(hop, options.lookup), ListLine(rows.back()));
        },
        cancel);
    if (result.outcome == Outcome::Busy) {
        return cli::kExitRunFailed;
    }
    const std::string failure = FailureText(result, options);
    const std::string error = failure.empty() ? ShortfallText(result, options) : failure;
    if (!error.empty()) {
        output.error = error;
    }
    output.statistics = Summary(result);
    const std::string note = UnreachableNote(result, options.target.text);
    if (!text) {
        writer.Finish();
    } else if (!failure.empty()) {
        // Nothing was traced: the message alone.
    } else if (writer.Live()) {
        io.out << "\r\n" << (note.empty() ? "" : note + "\r\n");
    } else {
        io.out << Report({options.target.text, static_cast<int>(options.timeoutMs), kDefaultDelayMs,
                          options.packetSize, options.maxHops},
                         rows, note);
    }
    // A trace ended from outside: main says why.
    if (!error.empty() && !io.Ended()) {
        io.err << error << "\n";
        return cli::kExitRunFailed;
    }
    return cli::kExitOk;
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"max-hops", "timeout", "size", "wait"}, {"lookup"});
    args.Short('m', "max-hops").Short('w', "wait");
    if (!args.Parse(argv) || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one host" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    if (args.Has("wait") && args.Has("timeout")) {
        io.err << "Give -w or --timeout\n";
        return cli::kExitBadInput;
    }
    std::optional<std::uint32_t> wait;
    if (const auto seconds = args.Value("wait")) {
        wait = ParseSecondsAsMs(*seconds, 1, 32000);
        if (!wait) {
            io.err << "-w takes seconds from 0.001 to 32\n";
            return cli::kExitBadInput;
        }
    }
    const auto maxHops = args.Number("max-hops", kDefaultMaxHops, 0, kMaxHopsLimit);
    const auto timeout = args.Number("timeout", wait.value_or(kDefaultTimeoutMs), 1, 32000);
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
    options.family = EchoFamilyOf(io.options.family);
    if (const auto warning = CheckHostText(host, {true, options.family})) {
        io.err << *warning << "\n";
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
        "[-m N] [--timeout MS | -w SECONDS] [--size N] [--lookup] HOST\n"
        "  -m, --max-hops N  the highest hop tried, 0 to 255 (default 30)\n"
        "  --timeout MS      how long to wait at each hop, 1 to 32000 (default 1000)\n"
        "  -w SECONDS        the same in seconds, as traceroute takes it\n"
        "  --size N          payload size, 0 to 4096 (default 32)\n"
        "  --lookup          show the name of each answering router\n"
        "  -4, -6            a name's IPv4 or IPv6 address (default: IPv4, IPv6 when it has no IPv4)\n"
        "  HOST              a name, an IPv4 address or an IPv6 address (2001:db8::1, [2001:db8::1])\n"
        "Example: linkprober-cli traceroute -m 20 --format csv 2001:db8::1",
        &Run};
    return command;
}

}  // namespace lp::traceroute
