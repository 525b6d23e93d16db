#include "tools/connections/engine/ConnectionsCommand.h"

#include <ostream>

#include "cli/CliArgs.h"
#include "mib/MibMessages.h"
#include "tools/common/CommandRun.h"
#include "tools/common/LocalFamilies.h"
#include "tools/connections/engine/ConnectionsText.h"

namespace lp::connections {
namespace {

cli::Value Text(const std::optional<IpAddress>& address) {
    return address ? cli::Value(address->ToString()) : cli::Value();
}

cli::Value Number(const std::optional<std::uint16_t>& port) {
    return port ? cli::Value(std::int64_t{*port}) : cli::Value();
}

cli::Fields Fields(const Record& record) {
    const ListRow& row = *record.row;
    const bool ipv6 = record.localAddress && record.localAddress->IsV6();
    return {{"protocol", row[0]},
            {"family", std::string(ipv6 ? "ipv6" : "ipv4")},
            {"localAddress", Text(record.localAddress)},
            {"localPort", Number(record.localPort)},
            {"local", row[1]},
            {"remoteAddress", Text(record.remoteAddress)},
            {"remotePort", Number(record.remotePort)},
            {"remote", row[2]},
            {"state", record.tcp ? cli::Value(row[3]) : cli::Value()}};
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({}, {"tcp", "udp"});
    if (!args.Parse(argv) || !args.Operands().empty() || (args.Has("tcp") && args.Has("udp"))) {
        io.err << (args.Error().empty() ? "Give --tcp, --udp or neither" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    Options options;
    options.protocol = args.Has("tcp") ? Protocol::Tcp : args.Has("udp") ? Protocol::Udp : Protocol::Both;
    options.families = FamiliesOf(io.options.family);
    cli::Result result = NewResult("connections", {{"protocol", std::string(args.Has("tcp")   ? "tcp"
                                                                            : args.Has("udp") ? "udp"
                                                                                              : "both")},
                                                   {"family", std::string(FamiliesInput(options.families))}});
    std::vector<ListRow> rows;
    Events events{{}, [&rows](ListRow&& row) { rows.push_back(std::move(row)); }};
    events.record = [&result](const Record& record) { result.rows.push_back(Fields(record)); };
    const Outcome outcome = connections::Run(options, events, cancel);
    if (outcome == Outcome::InitFailed) {
        return EndRun(io, result, "", mib::kCouldNotInitialize);
    }
    const int code = EndRun(io, result, Report(rows), "");
    return outcome == Outcome::Finished ? code : cli::kExitRunFailed;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "connections",
        "Active Connections: this computer's TCP connections and UDP listeners, named by host and service",
        "[--tcp|--udp]\n"
        "  --tcp, --udp    one protocol's sockets only (default: both)\n"
        "  -4, -6          one family's sockets only (default: IPv4, then IPv6)\n"
        "Rows: protocol, family, localAddress, localPort, local, remoteAddress, remotePort, remote, state.\n"
        "Example: linkprober-cli connections --tcp --format csv",
        &Run};
    return command;
}

}  // namespace lp::connections
