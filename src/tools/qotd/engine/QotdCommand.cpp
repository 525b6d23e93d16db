#include "tools/qotd/engine/QotdCommand.h"

#include <ostream>

#include "cli/CliArgs.h"
#include "cli/HostCheck.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/common/CommandRun.h"
#include "tools/qotd/engine/QotdEngine.h"

namespace lp::qotd {
namespace {

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({}, {});
    if (!args.Parse(argv) || args.Operands().size() > 1) {
        io.err << (args.Error().empty() ? "Give one host" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    std::string target = args.Operands().empty() ? std::string() : args.Operands().front();
    // "@" or "user@" names no host: no quiet fall-back to localhost.
    if (!ParseTarget(target) || target.empty()) {
        io.err << msg::kAddressRequired << "\n";
        return cli::kExitBadInput;
    }
    if (!cli::CheckHost(io, target, true)) {
        return cli::kExitBadInput;
    }
    cli::Result result = NewResult("qotd", {{"server", target}});
    const Result reply = FetchQuote({.target = Target::From(target), .family = cli::FamilyOf(io)}, cancel);
    return EndStreamRun(io, result, reply, target, Report(target, ResultText(reply)));
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{"qotd", "Quote of the Day: the quotation a host's quote service sends",
                                      "HOST\n"
                                      "  --timeout S     the whole run, in seconds (default 60)\n"
                                      "Rows: the lines of the quotation.\n"
                                      "Example: linkprober-cli qotd --format json 192.0.2.17",
                                      &Run};
    return command;
}

}  // namespace lp::qotd
