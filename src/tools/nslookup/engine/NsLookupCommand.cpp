#include "tools/nslookup/engine/NsLookupCommand.h"

#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>

#include "cli/CliArgs.h"
#include "cli/HostCheck.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "dns/DnsRecordText.h"
#include "dns/DnsTypes.h"
#include "tools/common/CommandRun.h"
#include "tools/nslookup/engine/NsLookupEngine.h"
#include "tools/nslookup/engine/NsLookupReport.h"
#include "tools/nslookup/engine/SearchTypes.h"

namespace lp::nslookup {
namespace {

// A record's data text on one line: its lines joined by two spaces.
std::string OneLine(std::string text) {
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.replace(at, 2, "  ");
    }
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

constexpr const char* kTypeHint =
    "Types: a name of the type table (A, NS, ... TXT, AXFR, MAILB, MAILA, ALL, AAAA, SRV, NAPTR, DS, SSHFP, "
    "RRSIG, NSEC, DNSKEY, TLSA, SVCB, HTTPS, CAA) or a list index 0 to 32 (0: the system's host lookup)";

// Every record of the answer, authority and additional sections of the reply (of every message of a zone
// transfer); the counts and the response code of the first message as statistics.
void AddRecords(cli::Result& result, const std::vector<DnsMessage>& replies) {
    constexpr std::pair<int, const char*> sections[] = {
        {kDnsAnswer, "answer"}, {kDnsAuthority, "authority"}, {kDnsAdditional, "additional"}};
    std::int64_t counts[3] = {0, 0, 0};
    for (std::size_t i = 0; i < std::size(sections); ++i) {
        for (const DnsMessage& reply : replies) {
            for (const DnsRecord& record : reply.Records(sections[i].first)) {
                ++counts[i];
                result.rows.push_back({{"section", std::string(sections[i].second)},
                                       {"name", record.name},
                                       {"type", std::string(TypeName(record.type))},
                                       {"class", std::int64_t{record.recordClass}},
                                       // RFC 1035 3.2.1: a signed 32-bit number.
                                       {"ttl", std::int64_t{static_cast<std::int32_t>(record.ttl)}},
                                       {"data", OneLine(FormatRecordData(reply, record))}});
            }
        }
    }
    if (replies.empty()) {
        return;
    }
    const DnsMessage& first = replies.front();
    result.statistics = {{"rcode", std::int64_t{first.Rcode()}},
                         {"authoritative", first.Aa()},
                         {"truncated", first.Tc()},
                         {"answers", counts[0]},
                         {"authority_records", counts[1]},
                         {"additional_records", counts[2]}};
}

// The first configured server that -4 or -6 can reach (a name may have either family); empty when none.
std::string FirstServerFor(const std::vector<std::string>& servers, FamilyPreference family) {
    for (const std::string& server : servers) {
        const auto address = IpAddress::ParseAny(server);
        if (!address || FamilyAllowed(family, address->GetFamily())) {
            return server;
        }
    }
    return {};
}

// The checks of the page's Go, with its warning texts, and the host check of the command line; the
// message on standard error when one fails. The name may be an IPv6 address, whose reverse name is asked.
bool TakeFields(cli::Args& args, const CDnsResolver& resolver, Options& options, cli::Io& io) {
    std::ostream& err = io.err;
    std::string address = args.Operands().front();
    if (!ParseTarget(address)) {
        err << msg::kAddressInvalid << "\n";
        return false;
    }
    options.address = Target::From(std::move(address));
    if (options.address.text.empty()) {
        err << msg::kAddressRequired << "\n";
        return false;
    }
    if (!cli::CheckHost(io, options.address.text, true)) {
        return false;
    }
    const auto type = FindSearchType(args.Value("type").value_or(std::to_string(kDefaultSearchType)));
    if (!type) {
        err << kTypeRequired << "\n" << kTypeHint << "\n";
        return false;
    }
    options.searchType = *type;
    options.verbose = args.Has("verbose");
    options.family = cli::FamilyOf(io);
    if (options.searchType == kSystemLookup) {
        return true;
    }
    const auto server = args.Value("server");
    if (!server) {
        const std::string configured = FirstServerFor(DefaultServers(resolver), options.family);
        if (configured.empty()) {
            err << "No " << (options.family == FamilyPreference::V6Only ? "IPv6" : "IPv4")
                << " name server is configured: give one with --server\n";
            return false;
        }
        options.server = Target::From(configured);
        return cli::CheckHost(io, options.server.text, true, kServerInvalid);
    }
    options.server = Target::From(Trim(*server));
    if (options.server.text.empty()) {
        err << (server->empty() ? kServerRequired : kServerInvalid) << "\n";
        return false;
    }
    return cli::CheckHost(io, options.server.text, true, kServerInvalid);
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"type", "server"}, {"verbose"});
    if (!args.Parse(argv) || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one name or address" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    CDnsResolver resolver;
    Options options;
    if (!TakeFields(args, resolver, options, io)) {
        return cli::kExitBadInput;
    }
    cli::Result result =
        NewResult("nslookup", {{"name", options.address.text},
                               {"type", std::string(SearchTypeAt(options.searchType)->entry)},
                               {"server", options.server.text}});
    const Result lookup = Lookup(options, resolver, cancel);
    if (options.searchType == kSystemLookup) {
        AddLineRows(result, lookup.text);
    } else {
        AddRecords(result, resolver.Replies());
    }
    const std::string report =
        Report({options.address.text, options.searchType, options.server.text}, lookup.text);
    if (io.Ended()) {
        return EndRun(io, result, report, cli::EndedText(io));
    }
    // Anything but an answer is named on the error output, also a reply that says the name does not
    // exist, so that a script can tell them apart from the exit code alone.
    switch (lookup.outcome) {
        case Outcome::Done:
            return EndRun(io, result, report, "");
        case Outcome::NoAnswer:
        case Outcome::NotResolved:
        case Outcome::QueryFailed:
            return EndRun(io, result, report, lookup.status);
        case Outcome::Cancelled:
            break;
    }
    EndRun(io, result, report, "");
    return cli::kExitRunFailed;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "nslookup", "NS Lookup: a DNS query of one type to a name server, or the system's host lookup",
        "[--type NAME|INDEX] [--server HOST] [--verbose] NAME\n"
        "  --type T        a type name (A, NS, ... CAA) or list index (default 0: the system's host\n"
        "                  lookup)\n"
        "  --server HOST   the name server (default: the first configured)\n"
        "  --verbose       the header, the question and each record's data\n"
        "  -4, -6          the server's and the host lookup's addresses of one family (default: IPv4,\n"
        "                  IPv6 when a name has no IPv4); without --server, the first configured\n"
        "                  server of that family\n"
        "  --timeout S     the whole run, in seconds (default: none; a query has its own waits)\n"
        "Rows: the records of the answer, authority and additional sections; with type 0 the lines of\n"
        "the host entry.\n"
        "Example: linkprober-cli nslookup --type MX --format json example.com",
        &Run};
    return command;
}

}  // namespace lp::nslookup
