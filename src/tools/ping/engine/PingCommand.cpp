#include "tools/ping/engine/PingCommand.h"

#include <cmath>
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
#include "tools/ping/engine/PingEngine.h"
#include "tools/ping/engine/PingReport.h"

namespace lp::ping {
namespace {

// ping's -i and -W take seconds, fractions allowed; the page's fields hold milliseconds.
std::optional<std::int64_t> SecondsAsMs(cli::Args& args, const std::string& name, std::ostream& err) {
    const auto value = args.Value(name);
    if (!value) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> ms = ParseSecondsAsMs(*value, kMinMs, kMaxMs);
    if (!ms) {
        err << "-" << (name == "interval" ? "i" : "W") << " takes seconds from 0.001 to 32\n";
        return -1;
    }
    return *ms;
}

// The options as the page's fields would hold them; nullopt after a message on the error stream.
std::optional<Options> ReadOptions(cli::Args& args, std::ostream& err) {
    if (args.Has("count") && args.Has("endless")) {
        err << "Give either --count or --endless\n";
        return std::nullopt;
    }
    if ((args.Has("interval") && args.Has("delay")) || (args.Has("wait") && args.Has("timeout"))) {
        err << "Give -i or --delay, -W or --timeout\n";
        return std::nullopt;
    }
    Options options;
    const auto interval = SecondsAsMs(args, "interval", err);
    const auto wait = SecondsAsMs(args, "wait", err);
    if (interval == -1 || wait == -1) {
        return std::nullopt;
    }
    const auto count = args.Number("count", options.numPings, kMinPings, kMaxPings);
    const auto size = args.Number("size", options.packetSize, kMinPacketSize, kMaxPacketSize);
    const auto delay = args.Number("delay", interval.value_or(options.delayMs), kMinMs, kMaxMs);
    const auto timeout = args.Number("timeout", wait.value_or(options.timeoutMs), kMinMs, kMaxMs);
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

cli::Fields Inputs(const Options& options) {
    return {{"host", options.target.text},
            {"count", options.endless ? cli::Value{} : cli::Value{std::int64_t{options.numPings}}},
            {"endless", options.endless},
            {"packet_size", std::int64_t{options.packetSize}},
            {"delay_ms", std::int64_t{options.delayMs}},
            {"timeout_ms", std::int64_t{options.timeoutMs}},
            {"lookup", options.nameLookup},
            {"family", EchoFamilyName(options.family)}};
}

cli::Fields RowFields(const PingRow& row, bool lookup) {
    cli::Fields fields{{"number", static_cast<std::int64_t>(row.number)},
                       {"replied", row.replied},
                       {"address", row.replied ? cli::Value{row.address.ToString()} : cli::Value{}},
                       {"time_ms", row.replied ? cli::Value{std::int64_t{row.timeMs}} : cli::Value{}}};
    if (lookup) {
        fields.push_back({"name", row.replied ? cli::Value{row.hostName} : cli::Value{}});
    }
    return fields;
}

// The report's statistics line without the rows: what --live prints once the run is over.
std::string StatisticsLine(const ReportFields& report) {
    const std::string text = Report(report);
    const std::size_t start = text.find(kMaxLabel);
    return text.substr(start, text.find("\r\n", start) + 2 - start);
}

int RunCommand(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"count", "size", "delay", "timeout", "interval", "wait"}, {"endless", "lookup"});
    args.Short('c', "count").Short('s', "size").Short('i', "interval").Short('W', "wait");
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
    options->family = EchoFamilyOf(io.options.family);
    if (const auto warning = CheckHostText(host, {true, options->family})) {
        io.err << *warning << "\n";
        return cli::kExitBadInput;
    }
    options->target = Target::From(std::move(host));
    ReportFields report;
    report.address = options->target.text;
    report.timeoutMs = options->timeoutMs;
    report.delayMs = options->delayMs;
    report.packetSize = options->packetSize;
    report.statistics = EchoStatistics::ClearedTexts();
    cli::Result result{"ping", Inputs(*options), {}, {}, std::nullopt};
    cli::RowWriter rows(io, result);
    EchoStatistics figures;
    const RunEnd end = Run(*options, cancel, [&](const PingRow& row, const EchoStatistics& statistics) {
        const ListRow cells = CellsOf(row);
        if (rows.Live() && io.options.format == cli::Format::Text && report.rows.empty()) {
            io.out << ListLine(ListRow(kColumns.begin(), kColumns.end()));
        }
        report.rows.push_back(cells);
        report.statistics = statistics.Texts();
        figures = statistics;
        rows.Add(RowFields(row, options->nameLookup), ListLine(cells));
    });
    const std::string failure = FailureText(end, options->target.text);
    const std::string noReply = figures.Replies() == 0 ? "No reply from " + options->target.text : "";
    const std::string error = failure.empty() ? noReply : failure;
    if (!error.empty()) {
        result.error = error;
    }
    result.statistics = StatisticsFields(figures);
    if (io.options.format != cli::Format::Text) {
        rows.Finish();
    } else if (failure.empty()) {
        io.out << (rows.Live() ? "\r\n" + StatisticsLine(report) : Report(report));
    }
    if (!error.empty()) {
        io.err << error << "\n";
        return cli::kExitRunFailed;
    }
    return cli::kExitOk;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "ping", "Ping: echo requests to a host, with response times, losses and their statistics",
        "[-c N | --endless] [-s BYTES] [-i SECONDS | --delay MS] [-W SECONDS | --timeout MS] [--lookup] "
        "HOST\n"
        "  -c, --count N     number of requests, 1 to 999 (default 25)\n"
        "  --endless         keep sending until Ctrl+C, then print the report\n"
        "  -s, --size BYTES  payload size, 1 to 4096 (default 32)\n"
        "  --delay MS        pause after each request, 1 to 32000 (default 1000)\n"
        "  -i SECONDS        the same in seconds, as ping takes it (0.2 is 200 ms)\n"
        "  --timeout MS      how long to wait for each answer, 1 to 32000 (default 1000)\n"
        "  -W SECONDS        the same in seconds\n"
        "  --lookup          show the name of the responding host\n"
        "  -4, -6            a name's IPv4 or IPv6 address (default: IPv4, IPv6 when it has no IPv4)\n"
        "  HOST              a name, an IPv4 address or an IPv6 address (2001:db8::1, [2001:db8::1])\n"
        "Example: linkprober-cli ping -c 4 --format json 192.0.2.1",
        &RunCommand};
    return command;
}

}  // namespace lp::ping
