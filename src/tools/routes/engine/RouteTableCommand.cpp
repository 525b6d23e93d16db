#include "tools/routes/engine/RouteTableCommand.h"

#include <ostream>

#include "cli/CliArgs.h"
#include "mib/MibMessages.h"
#include "tools/routes/engine/RouteTableEngine.h"

namespace lp::routes {
namespace {

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({}, {});
    if (!args.Parse(argv) || !args.Operands().empty()) {
        io.err << (args.Error().empty() ? "routes takes no operands" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    std::vector<ListRow> interfaces;
    std::vector<ListRow> routes;
    const Events events{[&interfaces](ListRow&& row) { interfaces.push_back(std::move(row)); },
                        [&routes](ListRow&& row) { routes.push_back(std::move(row)); }};
    const Outcome outcome = routes::Run(events, cancel);
    if (outcome == Outcome::InitFailed) {
        io.err << mib::kCouldNotInitialize << "\n";
        return cli::kExitRunFailed;
    }
    io.out << Report(interfaces, routes);
    return outcome == Outcome::Finished ? cli::kExitOk : cli::kExitRunFailed;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "routes", "Route Table: this computer's interfaces and IPv4 routing table", "", &Run};
    return command;
}

}  // namespace lp::routes
