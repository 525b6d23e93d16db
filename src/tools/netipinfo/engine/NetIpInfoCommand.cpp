#include "tools/netipinfo/engine/NetIpInfoCommand.h"

#include <ostream>

#include "cli/CliArgs.h"
#include "tools/common/CommandRun.h"
#include "tools/common/LocalFamilies.h"
#include "tools/netipinfo/engine/NetIpInfoEngine.h"

namespace lp::netipinfo {
namespace {

// The report's lines as rows, each with its section ("Adapter Information", ...) and, in the adapter
// section, the adapter it belongs to; a list entry is one line, as the report shows it.
std::vector<cli::Fields> LineRows(std::string_view text) {
    std::vector<cli::Fields> rows;
    std::string section;
    std::string adapter;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
        if (line.starts_with("***** ") && line.ends_with(" *****")) {
            section = std::string(line.substr(6, line.size() - 12));
            adapter.clear();
            continue;
        }
        if (line.empty()) {
            continue;
        }
        if (line.starts_with("Adapter: ") && section == "Adapter Information") {
            adapter = std::string(line.substr(9));
        }
        cli::Fields row{{"section", section}};
        if (!adapter.empty()) {
            row.push_back({"adapter", adapter});
        }
        row.push_back({"line", std::string(line.substr(line.starts_with("\t") ? 1 : 0))});
        rows.push_back(std::move(row));
    }
    return rows;
}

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
    const mib::Families families = FamiliesOf(io.options.family);
    cli::Result result = NewResult("netipinfo", {{"adapters", sections.adapters},
                                                 {"interfaces", sections.interfaces},
                                                 {"params", sections.parameters},
                                                 {"sockets", sections.sockets},
                                                 {"arp", sections.arp},
                                                 {"family", std::string(FamiliesInput(families))}});
    const std::string text = Format(sections, ReadSnapshot(sections), families);
    result.rows = LineRows(text);
    return EndRun(io, result, Report(text), "");
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "netipinfo", "NetIP Infomation: this computer's adapters, interfaces, parameters and ARP table",
        "[--adapters] [--interfaces] [--params] [--sockets] [--arp]\n"
        "  --adapters ... --arp   the sections to print (default: all of them)\n"
        "  -4, -6                 one family's adapter addresses only (-4 also gateways; the ARP table\n"
        "                         is IPv4's: -6 leaves it out)\n"
        "Rows: one a line of the report: section, adapter (in the adapter section), line.\n"
        "Example: linkprober-cli netipinfo --adapters --format json",
        &Run};
    return command;
}

}  // namespace lp::netipinfo
