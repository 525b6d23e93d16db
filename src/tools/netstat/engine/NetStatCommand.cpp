#include "tools/netstat/engine/NetStatCommand.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/CliArgs.h"
#include "mib/MibMessages.h"
#include "tools/netstat/engine/NetStatEngine.h"

namespace lp::netstat {
namespace {

// "tcp,udp,icmp,ip,if" as the page's mask; nullopt for a name that is none of them.
std::optional<unsigned> ParseGroups(const std::string& text) {
    static const std::pair<const char*, unsigned> kNames[] = {
        {"tcp", kTcp}, {"udp", kUdp}, {"icmp", kIcmp}, {"ip", kIp}, {"if", kInterface}};
    unsigned mask = 0;
    std::stringstream list(text);
    std::string name;
    while (std::getline(list, name, ',')) {
        const auto found = std::find_if(std::begin(kNames), std::end(kNames),
                                        [&name](const auto& entry) { return name == entry.first; });
        if (found == std::end(kNames)) {
            return std::nullopt;
        }
        mask |= found->second;
    }
    return mask;
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"groups"}, {});
    if (!args.Parse(argv) || !args.Operands().empty()) {
        io.err << (args.Error().empty() ? "netstat takes no operands" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    const std::optional<unsigned> mask = ParseGroups(args.Value("groups").value_or("tcp,udp,icmp,ip,if"));
    if (!mask) {
        io.err << "--groups takes a list of tcp, udp, icmp, ip and if\n";
        return cli::kExitBadInput;
    }
    std::string text;
    const Outcome outcome = netstat::Run(
        *mask, [&text](const std::string& line) { text += line + "\r\n"; }, cancel);
    if (outcome == Outcome::InitFailed) {
        io.err << mib::kCouldNotInitialize << "\n";
        return cli::kExitRunFailed;
    }
    io.out << Report(text);
    return outcome == Outcome::Finished ? cli::kExitOk : cli::kExitRunFailed;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "netstat", "Network Statistics: this computer's TCP, UDP, ICMP, IP and interface counters",
        "[--groups tcp,udp,icmp,ip,if]", &Run};
    return command;
}

}  // namespace lp::netstat
