#include "tools/servicescan/engine/ServiceScanCommand.h"

#include <ostream>
#include <string>
#include <utility>

#include "cli/CliArgs.h"
#include "cli/RangeOperands.h"
#include "cli/SweepOutput.h"
#include "core/Messages.h"
#include "core/Socket.h"
#include "core/Text.h"
#include "tools/servicescan/engine/ServiceScanReport.h"

namespace lp::servicescan {
namespace {

// The checks of the page's Go, with its warning texts; the message on err when one fails.
bool TakeRange(std::vector<std::string> operands, Options& options, std::ostream& err) {
    if (cli::ExpandCidr(operands) == cli::CidrOperand::Invalid) {
        err << msg::kAddressInvalid << "\n";
        return false;
    }
    std::string start = operands.front();
    std::string end = operands.size() == 2 ? operands[1] : std::string();
    if (!ParseTarget(start)) {
        err << msg::kAddressInvalid << "\n";
        return false;
    }
    if (start.empty()) {
        err << msg::kAddressRequired << "\n";
        return false;
    }
    if (end.empty()) {
        end = start;
    } else if (!ParseTarget(end)) {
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

// The options other than the range; the message on err when one is wrong.
bool TakeOptions(cli::Args& args, Options& options, std::ostream& err) {
    const auto port = args.Number("port", kDefaultPort, 0, 65535);
    const auto parallel = args.Number("parallel", kDefaultParallel, 1, kMaxParallel);
    if (!port || !parallel) {
        err << args.Error() << "\n";
        return false;
    }
    if (const auto name = args.Value("service")) {
        options.service = ServiceNamed(*name);
        if (!options.service) {
            err << "--service takes SMTP, POP3, HTML or Echo\n";
            return false;
        }
    }
    options.port = static_cast<std::uint16_t>(*port);
    options.parallel = static_cast<int>(*parallel);
    options.lookup = args.Has("lookup");
    return true;
}

// The cells as the list shows them, the dialogue's line ends and control characters made visible; the host
// name null without the lookup.
cli::Fields RowFields(const Row& row, const ListRow& cells, bool lookup) {
    return {{"address", row.address.ToString()},
            {"host_name", lookup ? cli::Value(cells[1]) : cli::Value()},
            {"service", cells[2]},
            {"log", cells[3]}};
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"port", "service", "parallel"}, {"lookup"});
    if (!args.Parse(argv) || args.Operands().empty() || args.Operands().size() > 2) {
        io.err << (args.Error().empty() ? "Give a start address and, for a range, an end address"
                                        : args.Error())
               << "\n";
        return cli::kExitBadInput;
    }
    Options options;
    options.family = cli::Preference(io.options.family);
    if (!TakeOptions(args, options, io.err) || !TakeRange(args.Operands(), options, io.err)) {
        return cli::kExitBadInput;
    }
    cli::Result out{
        "servicescan",
        {{"start", options.start.text},
         {"end", options.end.text},
         {"port", static_cast<std::int64_t>(options.port)},
         {"service", options.service ? cli::Value(std::string(ServiceName(*options.service))) : cli::Value()},
         {"lookup", options.lookup}},
        {},
        {},
        {}};
    std::int64_t found = 0;
    std::int64_t addresses = 0;
    cli::SweepOutput rows(io, out, Columns().size());
    const Sinks sinks{
        [&](const Row& row) {
            ++found;
            const ListRow cells = RowCells(row);
            rows.Add(cells, rows.WantsFields() ? RowFields(row, cells, options.lookup) : cli::Fields());
        },
        {},
        [&](std::uint64_t done, std::uint64_t total) {
            addresses = static_cast<std::int64_t>(done);
            rows.Progress(done, total);
        }};
    const Result result = Scan(options, sinks, cancel);
    out.statistics = {{"addresses", addresses}, {"services", found}};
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
    rows.Finish(
        Report({options.start.text, options.end.text, std::to_string(options.port)}, rows.ReportRows()),
        failure);
    return result.outcome == Outcome::Finished ? cli::kExitOk : cli::kExitRunFailed;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "servicescan",
        "Service Scan: which of SMTP, POP3, HTTP and Echo answers on one TCP port of every address of a "
        "range",
        "[--port N] [--service SMTP|POP3|HTML|Echo] [--lookup] [--parallel N] START [END] | CIDR\n"
        "  a range of at most 65536 addresses: START END, or a block such as 198.51.100.16/28\n"
        "  --port N       the TCP port tried on every address (default 80)\n"
        "  --service S    one service only: SMTP, POP3, HTML or Echo (default: each in turn)\n"
        "  --lookup       show the name of each address\n"
        "  --parallel N   addresses at once, 1 to 256 (default 16)\n"
        "Rows: address, host_name, service and log, one a service recognised.\n"
        "Example: linkprober-cli servicescan --service SMTP --port 25 --format csv 198.51.100.0/28",
        &Run};
    return command;
}

}  // namespace lp::servicescan
