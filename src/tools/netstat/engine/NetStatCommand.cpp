#include "tools/netstat/engine/NetStatCommand.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/CliArgs.h"
#include "mib/MibMessages.h"
#include "tools/common/CommandRun.h"
#include "tools/common/LocalFamilies.h"
#include "tools/netstat/engine/NetStatEngine.h"

namespace lp::netstat {
namespace {

cli::Value Counter(std::string_view text) {
    const std::uint64_t value = std::stoull(std::string(text));
    return value <= static_cast<std::uint64_t>(INT64_MAX) ? cli::Value(static_cast<std::int64_t>(value))
                                                          : cli::Value(static_cast<double>(value));
}

// The printed blocks as rows: one a counter, with its group ("TCP", "IPv6", ...), the interface of the
// interface block, and its value, or its sent and received values in the two-column blocks.
class CounterRows final {
public:
    explicit CounterRows(cli::Result& result) : m_result(result) {}

    void Line(const std::string& line) {
        const std::size_t tab = line.find('\t');
        if (line.empty() || line.find("\tSend\t") != std::string::npos) {
            return;
        }
        if (line.ends_with(" Statistics:")) {
            m_group = line.substr(0, line.size() - 12);
            m_interface.reset();
            return;
        }
        if (line.rfind("SNMP Error Status", 0) == 0) {
            m_result.rows.push_back({{"group", m_group}, {"error", line}});
            return;
        }
        if (tab == std::string::npos) {
            m_interface = line;  // an interface's description opens its counters
            return;
        }
        std::vector<std::string_view> values;
        for (std::size_t at = tab; at < line.size();) {
            const std::size_t start = line.find_first_not_of('\t', at);
            if (start == std::string::npos) {
                break;
            }
            const std::size_t end = std::min(line.find('\t', start), line.size());
            values.push_back(std::string_view(line).substr(start, end - start));
            at = end;
        }
        std::string label = line.substr(0, tab);
        label.erase(label.find_last_not_of(' ') + 1);
        cli::Fields row{{"group", m_group}};
        if (m_interface) {
            row.push_back({"interface", *m_interface});
        }
        row.push_back({"counter", label});
        if (values.size() == 1) {
            row.push_back({"value", Counter(values[0])});
        } else if (values.size() == 2) {
            row.push_back({"sent", Counter(values[0])});
            row.push_back({"received", Counter(values[1])});
        }
        m_result.rows.push_back(std::move(row));
    }

private:
    cli::Result& m_result;
    std::string m_group;
    std::optional<std::string> m_interface;
};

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
    const mib::Families families = FamiliesOf(io.options.family);
    cli::Result result =
        NewResult("netstat", {{"groups", args.Value("groups").value_or("tcp,udp,icmp,ip,if")},
                              {"family", std::string(FamiliesInput(families))}});
    CounterRows rows(result);
    std::string text;
    const Outcome outcome = netstat::Run(
        *mask,
        [&text, &rows](const std::string& line) {
            text += line + "\r\n";
            rows.Line(line);
        },
        cancel, families);
    if (outcome == Outcome::InitFailed) {
        return EndRun(io, result, "", mib::kCouldNotInitialize);
    }
    const int code = EndRun(io, result, Report(text), "");
    return outcome == Outcome::Finished ? code : cli::kExitRunFailed;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "netstat",
        "Network Statistics: this computer's TCP, UDP, ICMP, IP and interface counters, then IPv6, ICMPv6, "
        "UDPv6",
        "[--groups tcp,udp,icmp,ip,if]\n"
        "  --groups LIST   the groups to print (default: all); ip, icmp and udp bring their IPv6 groups too\n"
        "  -4, -6          one family's IP, ICMP and UDP groups only (TCP and interfaces count both)\n"
        "Rows: one a counter: group, interface (of the interface group), counter, and value or sent and\n"
        "received.\n"
        "Example: linkprober-cli netstat --groups tcp,udp --format json",
        &Run};
    return command;
}

}  // namespace lp::netstat
