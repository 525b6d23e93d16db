#include "tools/arpscan/engine/ArpScanCommand.h"

#include <algorithm>
#include <ostream>

#include "cli/CliArgs.h"
#include "cli/HostCheck.h"
#include "core/Ipv4.h"
#include "core/Text.h"
#include "tools/arpscan/engine/ArpScanEngine.h"
#include "tools/common/CommandRun.h"

namespace lp::arpscan {
namespace {

cli::Value Typed(std::string_view text) {
    if (!text.empty() && text.size() < 19 && text.find_first_not_of("0123456789") == std::string_view::npos) {
        return static_cast<std::int64_t>(std::stoll(std::string(text)));
    }
    return std::string(text);
}

// The numbers after a label, split at tabs ("Bytes: \t\t\t12\t\t34").
std::vector<std::string_view> TabFields(std::string_view text) {
    std::vector<std::string_view> fields;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of("\t ");
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(text.find('\t', start), text.size());
        fields.push_back(text.substr(start, end - start));
        text.remove_prefix(end);
    }
    return fields;
}

// The sections of the result text as rows: one a section ("ARP Response", "Best Interface", "Best
// Route"), its "Label: value" lines as fields, a counter line's two values as "Label Send" and "Label
// Receive", the interface's description as "Interface".
std::vector<cli::Fields> SectionRows(std::string_view text) {
    std::vector<cli::Fields> rows;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        if (line.starts_with("***** ") && line.ends_with(" *****")) {
            rows.push_back({{"section", std::string(line.substr(6, line.size() - 12))}});
            continue;
        }
        if (line.empty() || rows.empty() || line.starts_with("\t")) {
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            rows.back().push_back({"Interface", std::string(line)});
            continue;
        }
        const std::string label(line.substr(0, colon));
        const std::vector<std::string_view> values = TabFields(line.substr(colon + 1));
        if (values.size() == 2 && line.find('\t') != std::string_view::npos) {
            rows.back().push_back({label + " Send", Typed(values[0])});
            rows.back().push_back({label + " Receive", Typed(values[1])});
        } else {
            std::string_view value = line.substr(colon + 1);
            value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
            rows.back().push_back({label, Typed(value)});
        }
    }
    return rows;
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({}, {"best-interface", "best-route"});
    if (!args.Parse(argv) || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one IPv4 address" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    const std::string address = Trim(args.Operands().front());
    if (!cli::CheckHost(io, address, true)) {
        return cli::kExitBadInput;
    }
    const auto parsed = ParseQueryAddress(address);
    if (!parsed) {
        io.err
            << "Give the address in dotted form, as the page's address field takes it, or an IPv6 address: "
            << address << "\n";
        return cli::kExitBadInput;
    }
    const bool ipv6 = parsed->GetFamily() == IpAddress::Family::V6;
    const Result answer =
        lp::arpscan::Run({*parsed, args.Has("best-interface"), args.Has("best-route")}, cancel);
    cli::Result result = NewResult("arpscan", {{"address", address},
                                               {"bestInterface", args.Has("best-interface")},
                                               {"bestRoute", args.Has("best-route")}});
    result.rows = SectionRows(answer.text);
    const std::string failure =
        answer.answered
            ? ""
            : (ipv6 ? "No neighbour discovery response from: " : "No ARP response from: ") + address;
    return EndRun(io, result, Report(answer.text), failure);
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "arpscan",
        "ARP Scan: the hardware address of a host on a local link (ARP, or "
        "neighbour discovery for IPv6), its "
        "interface and route",
        "[--best-interface] [--best-route] ADDRESS\n"
        "  --best-interface   also the interface the system would send by\n"
        "  --best-route       also the route it would take\n"
        "Rows: one a section (ARP Response or Neighbor Discovery Response, Best Interface, Best Route), its\n"
        "lines as fields.\n"
        "Example: linkprober-cli arpscan --format json 192.0.2.1",
        &Run};
    return command;
}

}  // namespace lp::arpscan
