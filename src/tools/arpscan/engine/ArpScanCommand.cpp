#include "tools/arpscan/engine/ArpScanCommand.h"

#include <ostream>

#include "cli/CliArgs.h"
#include "core/Ipv4.h"
#include "core/Text.h"
#include "tools/arpscan/engine/ArpScanEngine.h"

namespace lp::arpscan {
namespace {

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({}, {"best-interface", "best-route"});
    if (!args.Parse(argv) || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one IPv4 address" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    const std::string address = Trim(args.Operands().front());
    const auto parsed = ParseQueryAddress(address);
    if (!parsed) {
        io.err
            << "Give the address in dotted form, as the page's address field takes it, or an IPv6 address: "
            << address << "\n";
        return cli::kExitBadInput;
    }
    const bool ipv6 = parsed->GetFamily() == IpAddress::Family::V6;
    const Result result =
        lp::arpscan::Run({*parsed, args.Has("best-interface"), args.Has("best-route")}, cancel);
    io.out << Report(result.text);
    if (!result.answered) {
        io.err << (ipv6 ? "No neighbour discovery response from: " : "No ARP response from: ") << address
               << "\n";
        return cli::kExitRunFailed;
    }
    return cli::kExitOk;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{"arpscan",
                                      "ARP Scan: the hardware address of a host on a local link (ARP, or "
                                      "neighbour discovery for IPv6), its "
                                      "interface and route",
                                      "[--best-interface] [--best-route] ADDRESS", &Run};
    return command;
}

}  // namespace lp::arpscan
