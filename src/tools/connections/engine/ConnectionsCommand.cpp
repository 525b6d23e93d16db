#include "tools/connections/engine/ConnectionsCommand.h"

#include <ostream>

#include "cli/CliArgs.h"
#include "mib/MibMessages.h"
#include "tools/connections/engine/ConnectionsText.h"

namespace lp::connections {
namespace {

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({}, {"tcp", "udp"});
    if (!args.Parse(argv) || !args.Operands().empty() || (args.Has("tcp") && args.Has("udp"))) {
        io.err << (args.Error().empty() ? "Give --tcp, --udp or neither" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    Options options;
    options.protocol = args.Has("tcp") ? Protocol::Tcp : args.Has("udp") ? Protocol::Udp : Protocol::Both;
    std::vector<ListRow> rows;
    const Events events{{}, [&rows](ListRow&& row) { rows.push_back(std::move(row)); }};
    const Outcome outcome = connections::Run(options, events, cancel);
    if (outcome == Outcome::InitFailed) {
        io.err << mib::kCouldNotInitialize << "\n";
        return cli::kExitRunFailed;
    }
    io.out << Report(rows);
    return outcome == Outcome::Finished ? cli::kExitOk : cli::kExitRunFailed;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "connections",
        "Active Connections: this computer's TCP connections and UDP listeners, named by host and service",
        "[--tcp|--udp]", &Run};
    return command;
}

}  // namespace lp::connections
