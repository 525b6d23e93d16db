#include "app/cli/Commands.h"

#include "tools/chargen/engine/CharGenCommand.h"
#include "tools/daytime/engine/DaytimeCommand.h"
#include "tools/echoplus/engine/EchoCommand.h"
#include "tools/emailverify/engine/EmailVerifyCommand.h"
#include "tools/finger/engine/FingerCommand.h"
#include "tools/namescan/engine/NameScanCommand.h"
#include "tools/nslookup/engine/NsLookupCommand.h"
#include "tools/ping/engine/PingCommand.h"
#include "tools/pingscan/engine/PingScanCommand.h"
#include "tools/portscan/engine/PortScanCommand.h"
#include "tools/qotd/engine/QotdCommand.h"
#include "tools/time/engine/TimeCommand.h"
#include "tools/traceroute/engine/TraceRouteCommand.h"
#include "tools/whois/engine/WhoisCommand.h"

namespace lp::cli {

const std::vector<const Command*>& AllCommands() {
    // In catalogue row order (rows 1-12, 14, 15): a new subcommand goes in at its tool's row.
    static const std::vector<const Command*> commands{
        &ping::CliCommand(),     &traceroute::CliCommand(),  &nslookup::CliCommand(),
        &whois::CliCommand(),    &time::CliCommand(),        &daytime::CliCommand(),
        &echoplus::CliCommand(), &emailverify::CliCommand(), &finger::CliCommand(),
        &namescan::CliCommand(), &pingscan::CliCommand(),    &portscan::CliCommand(),
        &chargen::CliCommand(),  &qotd::CliCommand(),
    };
    return commands;
}

}  // namespace lp::cli
