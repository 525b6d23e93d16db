#include "app/cli/Commands.h"

#include "tools/arpscan/engine/ArpScanCommand.h"
#include "tools/chargen/engine/CharGenCommand.h"
#include "tools/connections/engine/ConnectionsCommand.h"
#include "tools/daytime/engine/DaytimeCommand.h"
#include "tools/echoplus/engine/EchoCommand.h"
#include "tools/emailverify/engine/EmailVerifyCommand.h"
#include "tools/finger/engine/FingerCommand.h"
#include "tools/namescan/engine/NameScanCommand.h"
#include "tools/netipinfo/engine/NetIpInfoCommand.h"
#include "tools/netstat/engine/NetStatCommand.h"
#include "tools/nslookup/engine/NsLookupCommand.h"
#include "tools/ping/engine/PingCommand.h"
#include "tools/pingscan/engine/PingScanCommand.h"
#include "tools/portscan/engine/PortScanCommand.h"
#include "tools/qotd/engine/QotdCommand.h"
#include "tools/routes/engine/RouteTableCommand.h"
#include "tools/servicescan/engine/ServiceScanCommand.h"
#include "tools/throughput/engine/ThroughputCommand.h"
#include "tools/time/engine/TimeCommand.h"
#include "tools/traceroute/engine/TraceRouteCommand.h"
#include "tools/whois/engine/WhoisCommand.h"

namespace lp::cli {

const std::vector<const Command*>& AllCommands() {
    // In catalogue row order: a new subcommand goes in at its tool's row, one per
    // line so that tools added side by side do not collide.
    // clang-format off
    static const std::vector<const Command*> commands{
        &ping::CliCommand(),
        &traceroute::CliCommand(),
        &nslookup::CliCommand(),
        &whois::CliCommand(),
        &time::CliCommand(),
        &daytime::CliCommand(),
        &echoplus::CliCommand(),
        &emailverify::CliCommand(),
        &finger::CliCommand(),
        &namescan::CliCommand(),
        &pingscan::CliCommand(),
        &portscan::CliCommand(),
        &servicescan::CliCommand(),
        &chargen::CliCommand(),
        &qotd::CliCommand(),
        &throughput::CliCommand(),
        &connections::CliCommand(),
        &netstat::CliCommand(),
        &routes::CliCommand(),
        &arpscan::CliCommand(),
        &netipinfo::CliCommand(),
    };
    // clang-format on
    return commands;
}

}  // namespace lp::cli
