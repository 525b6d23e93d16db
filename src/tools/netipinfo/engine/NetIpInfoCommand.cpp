#include "tools/netipinfo/engine/NetIpInfoCommand.h"

#include <ostream>

#include "cli/CliArgs.h"
#include "tools/netipinfo/engine/NetIpInfoEngine.h"

namespace lp::netipinfo {
namespace {

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken&) {
    cli::Args args({}, {"adapters", "interfaces", "params", "sockets", "arp"});
    if (!args.Parse(argv) || !args.Operands().empty()) {
        io.err << (args.Error().empty() ? "No operand is taken" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    Sections sections{args.Has("adapters"), args.Has("interfaces"), args.Has("params"), args.Has("sockets"),
                      args.Has("arp")};
    // No section named: every section, as the page prints with every box ticked.
    if (!sections.adapters && !sections.interfaces && !sections.parameters && !sections.sockets &&
        !sections.arp) {
        sections = {true, true, true, true, true};
    }
    io.out << Report(Format(sections, ReadSnapshot(sections)));
    return cli::kExitOk;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "netipinfo", "NetIP Infomation: this computer's adapters, interfaces, parameters and ARP table",
        "[--adapters] [--interfaces] [--params] [--sockets] [--arp]", &Run};
    return command;
}

}  // namespace lp::netipinfo
