#include "tools/finger/engine/FingerCommand.h"

#include <ostream>

#include "cli/CliArgs.h"
#include "cli/HostCheck.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/common/CommandRun.h"
#include "tools/finger/engine/FingerEngine.h"

namespace lp::finger {
namespace {

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({}, {});
    if (!args.Parse(argv) || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one USER@HOST" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    const std::string field = Trim(args.Operands().front());
    const std::optional<Query> query = SplitQuery(field);
    if (!query) {
        io.err << kFieldRequired << "\n";
        return cli::kExitBadInput;
    }
    if (!cli::CheckHost(io, ConnectHost(*query), true)) {
        return cli::kExitBadInput;
    }
    cli::Result result = NewResult("finger", {{"query", field}, {"server", ConnectHost(*query)}});
    const StreamReply reply = Finger({.query = *query, .family = cli::FamilyOf(io)}, cancel);
    return EndStreamRun(io, result, reply, ConnectHost(*query), Report(field, StreamReplyText(reply)));
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{"finger",
                                      "Finger: what a finger server tells about a user or its users",
                                      "USER@HOST | HOST | USER@\n"
                                      "  --timeout S     the whole run, in seconds (default 60)\n"
                                      "Rows: the lines of the answer.\n"
                                      "Example: linkprober-cli finger --format json jane@192.0.2.79",
                                      &Run};
    return command;
}

}  // namespace lp::finger
