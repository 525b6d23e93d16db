#include "tools/qotd/engine/QotdCommand.h"

#include <ostream>

#include "cli/CliArgs.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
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
    const Result result = FetchQuote({Target::From(target)}, cancel);
    if (!result.connected) {
        io.err << FormatMessage(msg::kUnableToConnect, {target}) << "\n";
        return cli::kExitRunFailed;
    }
    io.out << Report(target, ResultText(result));
    return cli::kExitOk;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{"qotd", "Quote of the Day: the quotation a host's quote service sends",
                                      "HOST", &Run};
    return command;
}

}  // namespace lp::qotd
