#include "tools/namescan/engine/NameScanCommand.h"

#include <ostream>
#include <string>
#include <utility>

#include "cli/CliArgs.h"
#include "cli/RangeOperands.h"
#include "cli/SweepOutput.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/namescan/engine/NameScanReport.h"

namespace lp::namescan {
namespace {

// The checks of the page's Go, with its warning texts; the message on err when one fails.
bool TakeRange(std::vector<std::string> operands, Options& options, std::ostream& err) {
    if (cli::ExpandCidr(operands) == cli::CidrOperand::Invalid) {
        err << msg::kAddressInvalid << "\n";
        return false;
    }
    if (operands.size() != 2) {
        err << "Give a start and an end address\n";
        return false;
    }
    std::string start = operands[0];
    std::string end = operands[1];
    if (!ParseTarget(start) || !ParseTarget(end)) {
        err << msg::kAddressInvalid << "\n";
        return false;
    }
    if (end.empty()) {
        err << msg::kAddressRequired << "\n";
        return false;
    }
    if (!cli::CheckEnds(start, end, options.family, err)) {
        return false;
    }
    options.start = Target::From(std::move(start));
    options.end = Target::From(std::move(end));
    return cli::CheckRange(options.start, options.end, err);
}

// A name is null where Stop interrupted its lookup, and "Unknown" where the address has none.
cli::Fields RowFields(const Row& row) {
    return {{"number", static_cast<std::int64_t>(row.number)},
            {"address", row.address.ToString()},
            {"name", row.name.empty() ? cli::Value() : cli::Value(row.name)}};
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"parallel"}, {});
    if (!args.Parse(argv) || args.Operands().empty() || args.Operands().size() > 2) {
        io.err << (args.Error().empty() ? "Give a start and an end address" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    const auto parallel = args.Number("parallel", kDefaultParallel, 1, kMaxParallel);
    if (!parallel) {
        io.err << args.Error() << "\n";
        return cli::kExitBadInput;
    }
    Options options;
    options.parallel = static_cast<int>(*parallel);
    options.family = cli::Preference(io.options.family);
    if (!TakeRange(args.Operands(), options, io.err)) {
        return cli::kExitBadInput;
    }
    cli::Result out{"namescan",
                    {{"start", options.start.text}, {"end", options.end.text}},
                    {},
                    {{"addresses", std::int64_t{0}}, {"named", std::int64_t{0}}},
                    {}};
    std::int64_t named = 0;
    cli::SweepOutput rows(io, out, Columns().size());
    const Result result = Scan(
        options,
        [&](const Row& row) {
            named += row.name.empty() || row.name == kUnknown ? 0 : 1;
            out.statistics = {{"addresses", static_cast<std::int64_t>(row.number)}, {"named", named}};
            rows.Add(RowCells(row), rows.WantsFields() ? RowFields(row) : cli::Fields());
        },
        cancel, [&rows](std::uint64_t done, std::uint64_t total) { rows.Progress(done, total); });
    if (result.outcome == Outcome::BadRange) {
        io.err << result.rangeWarning << "\n";
        return cli::kExitBadInput;
    }
    if (result.outcome == Outcome::NotResolved) {
        io.err << msg::kUnableToResolve << "\n";
        rows.Finish({}, msg::kUnableToResolve);
        return cli::kExitRunFailed;
    }
    rows.Finish(Report(options.start.text, options.end.text, rows.ReportRows()));
    return result.outcome == Outcome::Finished ? cli::kExitOk : cli::kExitRunFailed;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "namescan", "Name Scan: the host name of every address of a range, by the system's reverse lookup",
        "[--parallel N] START END | CIDR\n"
        "  a range of at most 65536 addresses: START END, or a block such as 198.51.100.16/28\n"
        "  --parallel N   reverse lookups at once, 1 to 256 (default 16)\n"
        "Rows: number, address, and name (null where the address has none).\n"
        "Example: linkprober-cli namescan --format csv 198.51.100.0/28",
        &Run};
    return command;
}

}  // namespace lp::namescan
