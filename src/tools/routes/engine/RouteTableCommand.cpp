#include "tools/routes/engine/RouteTableCommand.h"

#include <bit>
#include <ostream>

#include "cli/CliArgs.h"
#include "core/Ipv4.h"
#include "mib/MibMessages.h"
#include "tools/common/CommandRun.h"
#include "tools/common/LocalFamilies.h"
#include "tools/routes/engine/RouteTableEngine.h"

namespace lp::routes {
namespace {

cli::Fields InterfaceFields(const ListRow& row) {
    return {{"list", std::string("interface")}, {"address", row[0]}, {"description", row[1]}};
}

// The row as shown, with the prefix length apart from the mask: "/64" for IPv6, the dotted mask's bits
// for IPv4.
cli::Fields RouteFields(const ListRow& row) {
    const bool ipv6 = row[0].find(':') != std::string::npos;
    std::int64_t prefixLength = 0;
    if (ipv6) {
        prefixLength = std::stoll(row[1].substr(1));
    } else if (const auto mask = ParseDottedIpv4(row[1])) {
        prefixLength = std::popcount(*mask);
    }
    return {{"list", std::string("route")}, {"family", std::string(ipv6 ? "ipv6" : "ipv4")},
            {"destination", row[0]},        {"netmask", ipv6 ? cli::Value() : cli::Value(row[1])},
            {"prefixLength", prefixLength}, {"gateway", row[2]},
            {"interface", row[3]},          {"metric", static_cast<std::int64_t>(std::stoull(row[4]))}};
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({}, {});
    if (!args.Parse(argv) || !args.Operands().empty()) {
        io.err << (args.Error().empty() ? "routes takes no operands" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    const mib::Families families = FamiliesOf(io.options.family);
    cli::Result result = NewResult("routes", {{"family", std::string(FamiliesInput(families))}});
    std::vector<ListRow> interfaces;
    std::vector<ListRow> routes;
    const Events events{[&interfaces](ListRow&& row) { interfaces.push_back(std::move(row)); },
                        [&routes](ListRow&& row) { routes.push_back(std::move(row)); }};
    const Outcome outcome = routes::Run(events, cancel, families);
    if (outcome == Outcome::InitFailed) {
        return EndRun(io, result, "", mib::kCouldNotInitialize);
    }
    for (const ListRow& row : interfaces) {
        result.rows.push_back(InterfaceFields(row));
    }
    for (const ListRow& row : routes) {
        result.rows.push_back(RouteFields(row));
    }
    const int code = EndRun(io, result, Report(interfaces, routes), "");
    return outcome == Outcome::Finished ? code : cli::kExitRunFailed;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "routes", "Route Table: this computer's interfaces and routing table, IPv4 then IPv6",
        "\n"
        "  -4, -6          one family's routes only (default: IPv4, then IPv6)\n"
        "Rows: the interfaces (list, address, description), then the routes (list, family, destination,\n"
        "netmask, prefixLength, gateway, interface, metric).\n"
        "Example: linkprober-cli routes -6 --format json",
        &Run};
    return command;
}

}  // namespace lp::routes
