#include "tools/pingscan/engine/PingScanCommand.h"

#include <ostream>
#include <string>
#include <utility>

#include "cli/CliArgs.h"
#include "cli/RangeOperands.h"
#include "cli/SweepOutput.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/icmpcommon/IcmpRunText.h"
#include "tools/pingscan/engine/PingScanReport.h"

namespace lp::pingscan {
namespace {

cli::Fields ProbeFields(const Probe& probe, bool lookup) {
    const auto whenReplied = [&](cli::Value value) { return probe.replied ? value : cli::Value(); };
    return {{"number", static_cast<std::int64_t>(probe.number)},
            {"address", probe.address.ToString()},
            {"name", lookup ? cli::Value(probe.name) : cli::Value()},
            {"replied", probe.replied},
            {"time_ms", whenReplied(static_cast<std::int64_t>(probe.roundTripMs))},
            {"from", whenReplied(probe.from.ToString())}};
}

cli::Fields StatisticsFields(const EchoStatistics& statistics) {
    return {{"sent", static_cast<std::int64_t>(statistics.Sent())},
            {"lost", static_cast<std::int64_t>(statistics.Lost())},
            {"loss_percent", static_cast<std::int64_t>(statistics.LossPercent())},
            {"max_ms", static_cast<std::int64_t>(statistics.MaxMs())},
            {"min_ms", static_cast<std::int64_t>(statistics.MinMs())},
            {"avg_ms", static_cast<std::int64_t>(statistics.AverageMs())}};
}

int RunScan(const Options& options, cli::Io& io, const CancelToken& cancel) {
    cli::Result out{"pingscan",
                    {{"start", options.start.text},
                     {"end", options.end.text},
                     {"timeout_ms", static_cast<std::int64_t>(options.timeoutMs)},
                     {"delay_ms", static_cast<std::int64_t>(options.delayMs)},
                     {"packet_size", static_cast<std::int64_t>(options.packetSize)},
                     {"lookup", options.lookup}},
                    {},
                    StatisticsFields(EchoStatistics()),
                    {}};
    cli::SweepOutput rows(io, out, Columns().size());
    EchoStatisticsTexts figures = EchoStatistics::ClearedTexts();
    const Result result = Scan(
        options,
        [&](const Probe& probe, const EchoStatistics& statistics) {
            rows.Add(ProbeCells(probe),
                     rows.WantsFields() ? ProbeFields(probe, options.lookup) : cli::Fields());
            figures = statistics.Texts();
            out.statistics = StatisticsFields(statistics);
        },
        cancel, [&rows](std::uint64_t done, std::uint64_t total) { rows.Progress(done, total); });
    std::string failure;
    switch (result.outcome) {
        case Outcome::Busy:
            return cli::kExitRunFailed;
        case Outcome::BadRange:
            io.err << result.rangeWarning << "\n";
            return cli::kExitBadInput;
        case Outcome::NotResolved:
            failure = msg::kUnableToResolve;
            break;
        case Outcome::OpenFailed:
            failure = IcmpOpenFailureText(result.openStatus, result.openError);
            break;
        case Outcome::Cancelled:
        case Outcome::Finished:
            break;
    }
    if (!failure.empty()) {
        io.err << failure << "\n";
        rows.Finish({}, failure);
        return cli::kExitRunFailed;
    }
    rows.Finish(Report({options.start.text, options.end.text, static_cast<int>(options.timeoutMs),
                        static_cast<int>(options.delayMs), options.packetSize, figures},
                       rows.ReportRows()));
    return cli::kExitOk;
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"timeout", "delay", "size", "parallel"}, {"lookup"});
    if (!args.Parse(argv) || args.Operands().empty() || args.Operands().size() > 2) {
        io.err << (args.Error().empty() ? "Give a start address and, for a range, an end address"
                                        : args.Error())
               << "\n";
        return cli::kExitBadInput;
    }
    const auto timeout = args.Number("timeout", kDefaultTimeoutMs, 1, 32000);
    const auto delay = args.Number("delay", kDefaultDelayMs, 0, 32000);
    const auto size = args.Number("size", kDefaultPacketSize, 0, 4096);
    const auto parallel = args.Number("parallel", kDefaultParallel, 1, kMaxParallel);
    if (!timeout || !delay || !size || !parallel) {
        io.err << args.Error() << "\n";
        return cli::kExitBadInput;
    }
    std::vector<std::string> operands = args.Operands();
    if (cli::ExpandCidr(operands) == cli::CidrOperand::Invalid) {
        io.err << msg::kAddressInvalid << "\n";
        return cli::kExitBadInput;
    }
    std::string start = operands.front();
    std::string end = operands.size() == 2 && !operands[1].empty() ? operands[1] : start;
    if (start.empty()) {
        io.err << msg::kTargetRequired << "\n";
        return cli::kExitBadInput;
    }
    if (!ParseTarget(start) || !ParseTarget(end)) {
        io.err << msg::kAddressInvalid << "\n";
        return cli::kExitBadInput;
    }
    Options options;
    options.family = cli::Preference(io.options.family);
    if (!cli::CheckEnds(start, end, options.family, io.err)) {
        return cli::kExitBadInput;
    }
    options.start = Target::From(std::move(start));
    options.end = Target::From(std::move(end));
    options.timeoutMs = static_cast<std::uint32_t>(*timeout);
    options.delayMs = static_cast<std::uint32_t>(*delay);
    options.packetSize = static_cast<std::uint16_t>(*size);
    options.lookup = args.Has("lookup");
    options.parallel = static_cast<int>(*parallel);
    if (!cli::CheckRange(options.start, options.end, io.err)) {
        return cli::kExitBadInput;
    }
    return RunScan(options, io, cancel);
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "pingscan", "Ping Scan: one echo request to each address of a range",
        "[--timeout MS] [--delay MS] [--size N] [--lookup] [--parallel N] START [END] | CIDR\n"
        "  a range of at most 65536 addresses: START END, or a block such as 198.51.100.16/28\n"
        "  --timeout MS   how long to wait for each answer, 1 to 32000 (default 1000)\n"
        "  --delay MS     pause between requests, 0 to 32000 (default 1000)\n"
        "  --size N       payload size, 0 to 4096 (default 32)\n"
        "  --lookup       show the name of each address\n"
        "  --parallel N   requests in flight at once, 1 to 256 (default 32)\n"
        "Rows: number, address, name, replied, time_ms and from (null without a reply).\n"
        "Example: linkprober-cli pingscan --live --format csv 198.51.100.0/24",
        &Run};
    return command;
}

}  // namespace lp::pingscan
