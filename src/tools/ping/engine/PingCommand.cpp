#include "tools/ping/engine/PingCommand.h"

#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "cli/CliArgs.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/ping/engine/PingEngine.h"
#include "tools/ping/engine/PingReport.h"

namespace lp::ping {
namespace {

// The options as the page's fields would hold them; nullopt after a message on the error stream.
std::optional<Options> ReadOptions(cli::Args& args, std::ostream& err) {
    if (args.Has("count") && args.Has("endless")) {
        err << "Give either --count or --endless\n";
        return std::nullopt;
    }
    Options options;
    const auto count = args.Number("count", options.numPings, kMinPings, kMaxPings);
    const auto size = args.Number("size", options.packetSize, kMinPacketSize, kMaxPacketSize);
    const auto delay = args.Number("delay", options.delayMs, kMinMs, kMaxMs);
    const auto timeout = args.Number("timeout", options.timeoutMs, kMinMs, kMaxMs);
    if (!count || !size || !delay || !timeout) {
        err << args.Error() << "\n";
        return std::nullopt;
    }
    options.numPings = static_cast<std::uint32_t>(*count);
    options.endless = args.Has("endless");
    options.packetSize = static_cast<std::uint16_t>(*size);
    options.delayMs = static_cast<std::uint32_t>(*delay);
    options.timeoutMs = static_cast<std::uint32_t>(*timeout);
    options.nameLookup = args.Has("lookup");
    return options;
}

int RunCommand(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"count", "size", "delay", "timeout"}, {"endless", "lookup"});
    if (!args.Parse(argv) || args.Operands().size() > 1) {
        io.err << (args.Error().empty() ? "Give one host" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    std::optional<Options> options = ReadOptions(args, io.err);
    if (!options) {
        return cli::kExitBadInput;
    }
    std::string host = args.Operands().empty() ? std::string() : args.Operands().front();
    if (!ParseTarget(host)) {
        io.err << msg::kTargetRequired << "\n";
        return cli::kExitBadInput;
    }
    options->target = Target::From(std::move(host));
    ReportFields report;
    report.address = options->target.text;
    report.timeoutMs = options->timeoutMs;
    report.delayMs = options->delayMs;
    report.packetSize = options->packetSize;
    report.statistics = EchoStatistics::ClearedTexts();
    std::uint64_t replies = 0;
    const RunEnd end = Run(*options, cancel, [&](const PingRow& row, const EchoStatistics& statistics) {
        report.rows.push_back(CellsOf(row));
        report.statistics = statistics.Texts();
        replies = statistics.Replies();
    });
    if (const std::string failure = FailureText(end, options->target.text); !failure.empty()) {
        io.err << failure << "\n";
        return cli::kExitRunFailed;
    }
    io.out << Report(report);
    if (replies == 0) {
        io.err << "No reply from " << options->target.text << "\n";
        return cli::kExitRunFailed;
    }
    return cli::kExitOk;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "ping", "Ping: echo requests to a host, with response times, losses and their statistics",
        "[--count N | --endless] [--size BYTES] [--delay MS] [--timeout MS] [--lookup] HOST\n"
        "  --count N      number of requests, 1 to 999 (default 25)\n"
        "  --endless      keep sending until Ctrl+C, then print the report\n"
        "  --size BYTES   payload size, 1 to 4096 (default 32)\n"
        "  --delay MS     pause after each request, 1 to 32000 (default 1000)\n"
        "  --timeout MS   how long to wait for each answer, 1 to 32000 (default 1000)\n"
        "  --lookup       show the name of the responding host",
        &RunCommand};
    return command;
}

}  // namespace lp::ping
