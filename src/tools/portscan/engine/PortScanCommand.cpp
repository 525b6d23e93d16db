#include "tools/portscan/engine/PortScanCommand.h"

#include <charconv>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "cli/CliArgs.h"
#include "cli/RangeOperands.h"
#include "cli/SweepOutput.h"
#include "core/Messages.h"
#include "core/Socket.h"
#include "core/Text.h"
#include "tools/portscan/engine/PortScanReport.h"

namespace lp::portscan {
namespace {

std::optional<std::uint16_t> ParsePort(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > kMaxPort) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// "FIRST-LAST" or a single port; a range given high to low is swapped, as the page does.
bool TakePorts(const std::optional<std::string>& text, Options& options, std::ostream& err) {
    if (!text) {
        return true;
    }
    const std::size_t dash = text->find('-');
    const auto first = ParsePort(std::string_view(*text).substr(0, dash));
    const auto last = dash == std::string::npos ? first : ParsePort(std::string_view(*text).substr(dash + 1));
    if (!first || !last) {
        err << "--ports takes FIRST-LAST, each 0 to " << kMaxPort << "\n";
        return false;
    }
    options.firstPort = std::min(*first, *last);
    options.lastPort = std::max(*first, *last);
    return true;
}

// The checks of the page's Go, with its warning texts; the message on err when one fails.
bool TakeRange(std::vector<std::string> operands, Options& options, std::ostream& err) {
    if (cli::ExpandCidr(operands) == cli::CidrOperand::Invalid) {
        err << msg::kAddressInvalid << "\n";
        return false;
    }
    std::string start = operands[0];
    if (!ParseTarget(start)) {
        err << msg::kAddressInvalid << "\n";
        return false;
    }
    if (start.empty()) {
        err << msg::kAddressRequired << "\n";
        return false;
    }
    std::string end = operands.size() > 1 && !operands[1].empty() ? operands[1] : start;
    if (!ParseTarget(end)) {
        err << msg::kAddressInvalid << "\n";
        return false;
    }
    if (!cli::CheckEnds(start, end, options.family, err)) {
        return false;
    }
    options.start = Target::From(std::move(start));
    options.end = Target::From(std::move(end));
    return cli::CheckRange(options.start, options.end, err);
}

// The cells as the list shows them (the service's registered name, the response made safe), with the
// port a number and the response null where none is shown.
cli::Fields RowFields(const Row& row, const ListRow& cells, bool showResponse) {
    return {{"address", row.address.ToString()},
            {"port", static_cast<std::int64_t>(row.port)},
            {"protocol", row.protocol == Protocol::Udp ? "udp" : "tcp"},
            {"service", cells[2]},
            {"response", showResponse ? cli::Value(cells[3]) : cli::Value()}};
}

int RunScan(const Options& options, cli::Io& io, const CancelToken& cancel) {
    cli::Result out{"portscan",
                    {{"start", options.start.text},
                     {"end", options.end.text},
                     {"first_port", static_cast<std::int64_t>(options.firstPort)},
                     {"last_port", static_cast<std::int64_t>(options.lastPort)},
                     {"protocol", options.protocol == Protocol::Udp ? "udp" : "tcp"}},
                    {},
                    {},
                    {}};
    std::int64_t open = 0;
    std::int64_t probes = 0;
    cli::SweepOutput rows(io, out, Columns().size());
    Events events;
    events.open = [&](const Row& row) {
        ++open;
        const ListRow cells = RowCells(row, options.showResponse);
        rows.Add(cells, rows.WantsFields() ? RowFields(row, cells, options.showResponse) : cli::Fields());
    };
    events.progress = [&](std::uint64_t done, std::uint64_t total) {
        probes = static_cast<std::int64_t>(done);
        rows.Progress(done, total);
    };
    const Result result = Scan(options, events, cancel);
    out.statistics = {{"probes", probes}, {"open", open}};
    std::string failure;
    switch (result.outcome) {
        case Outcome::Busy:
            return cli::kExitRunFailed;
        case Outcome::BadRange:
            io.err << result.rangeWarning << "\n";
            return cli::kExitBadInput;
        case Outcome::NotResolved:
            io.err << msg::kUnableToResolve << "\n";
            rows.Finish({}, msg::kUnableToResolve);
            return cli::kExitRunFailed;
        case Outcome::SocketFailed:
            failure = ErrorText(result.socketError);
            io.err << failure << "\n";
            break;
        case Outcome::Cancelled:
        case Outcome::Finished:
            break;
    }
    rows.Finish(Report({options.start.text, options.end.text, std::to_string(options.firstPort),
                        std::to_string(options.lastPort)},
                       rows.ReportRows()),
                failure);
    return result.outcome == Outcome::Finished ? cli::kExitOk : cli::kExitRunFailed;
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"ports", "timeout", "parallel"}, {"udp", "response"});
    if (!args.Parse(argv) || args.Operands().empty() || args.Operands().size() > 2) {
        io.err << (args.Error().empty() ? "Give a start address and, for a range, an end address"
                                        : args.Error())
               << "\n";
        return cli::kExitBadInput;
    }
    Options options;
    options.family = cli::Preference(io.options.family);
    const auto timeout = args.Number("timeout", kDefaultTimeoutSeconds, 0, kMaxTimeoutSeconds);
    const auto parallel = args.Number("parallel", kDefaultParallel, 1, kMaxParallel);
    if (!timeout || !parallel) {
        io.err << args.Error() << "\n";
        return cli::kExitBadInput;
    }
    if (!TakePorts(args.Value("ports"), options, io.err) || !TakeRange(args.Operands(), options, io.err)) {
        return cli::kExitBadInput;
    }
    options.protocol = args.Has("udp") ? Protocol::Udp : Protocol::Tcp;
    options.timeoutSeconds = static_cast<std::uint32_t>(*timeout);
    options.showResponse = args.Has("response");
    options.parallel = static_cast<int>(*parallel);
    return RunScan(options, io, cancel);
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "portscan", "Port Scan: the TCP or UDP ports of an address range that answer",
        "[--udp] [--ports FIRST-LAST] [--timeout S] [--response] [--parallel N] START [END] | CIDR\n"
        "  a range of at most 65536 addresses: START END, or a block such as 198.51.100.16/28\n"
        "  --ports      the ports to probe (default 1-1000)\n"
        "  --timeout    TCP: seconds a port may take to connect and answer, 0 for no limit (default 5)\n"
        "  --response   list the first text each open port sends\n"
        "  --parallel   probes in flight at once, 1 to 256 (default 64)\n"
        "Example: linkprober-cli portscan --ports 20-25 --format json 192.0.2.10",
        &Run};
    return command;
}

}  // namespace lp::portscan
