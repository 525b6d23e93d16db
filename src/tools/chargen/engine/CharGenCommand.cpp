#include "tools/chargen/engine/CharGenCommand.h"

#include <optional>
#include <ostream>

#include "cli/CliArgs.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/chargen/engine/CharGenEngine.h"
#include "tools/chargen/engine/CharGenText.h"

namespace lp::chargen {
namespace {

constexpr std::int64_t kDefaultSeconds = 5;
constexpr std::int64_t kMaxSeconds = 24 * 60 * 60;

int RunCommand(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"seconds"}, {});
    std::optional<std::int64_t> seconds;
    if (args.Parse(argv)) {
        seconds = args.Number("seconds", kDefaultSeconds, 1, kMaxSeconds);
    }
    if (!seconds || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one host" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    std::string target = args.Operands().front();
    if (!ParseTarget(target)) {
        io.err << msg::kTargetRequired << "\n";
        return cli::kExitBadInput;
    }
    const Result result = Run({Target::From(target), kPort, static_cast<int>(*seconds * 1000)}, cancel);
    if (!result.connected) {
        io.err << FormatMessage(msg::kUnableToConnect, {target}) << "\n";
        return cli::kExitRunFailed;
    }
    io.out << Report(target, TextsOf(result.figures), ResultText(result.shownText));
    return cli::kExitOk;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "chargen", "Character Generator: how fast a host's chargen service streams",
        "[--seconds N] HOST   (N: how long to receive, 1 to 86400 seconds; default 5)", &RunCommand};
    return command;
}

}  // namespace lp::chargen
