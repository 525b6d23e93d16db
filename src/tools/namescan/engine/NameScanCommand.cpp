#include "tools/namescan/engine/NameScanCommand.h"

#include <ostream>
#include <string>
#include <utility>

#include "cli/CliArgs.h"
#include "cli/HostCheck.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/namescan/engine/NameScanReport.h"

namespace lp::namescan {
namespace {

// The checks of the page's Go, with its warning texts; the message on err when one fails.
bool TakeRange(const std::vector<std::string>& operands, Options& options, std::ostream& err) {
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
    options.start = Target::From(std::move(start));
    options.end = Target::From(std::move(end));
    return true;
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"parallel"}, {});
    if (!args.Parse(argv) || args.Operands().size() != 2) {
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
    if (!TakeRange(args.Operands(), options, io.err) || !cli::CheckHost(io, options.start.text, false) ||
        !cli::CheckHost(io, options.end.text, false)) {
        return cli::kExitBadInput;
    }
    std::vector<ListRow> rows;
    const Result result = Scan(
        options, [&rows](const Row& row) { rows.push_back(RowCells(row)); }, cancel);
    if (result.outcome == Outcome::NotResolved) {
        io.err << msg::kUnableToResolve << "\n";
        return cli::kExitRunFailed;
    }
    io.out << Report(options.start.text, options.end.text, rows);
    return result.outcome == Outcome::Finished ? cli::kExitOk : cli::kExitRunFailed;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "namescan", "Name Scan: the host name of every address of a range, by the system's reverse lookup",
        "[--parallel N] START END", &Run};
    return command;
}

}  // namespace lp::namescan
