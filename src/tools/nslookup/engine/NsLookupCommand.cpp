#include "tools/nslookup/engine/NsLookupCommand.h"

#include <ostream>
#include <string>
#include <utility>

#include "cli/CliArgs.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/nslookup/engine/NsLookupEngine.h"
#include "tools/nslookup/engine/NsLookupReport.h"
#include "tools/nslookup/engine/SearchTypes.h"

namespace lp::nslookup {
namespace {

constexpr const char* kTypeHint =
    "Types: a name of the type table (A, NS, ... TXT, AXFR, MAILB, MAILA, ALL, AAAA, SRV, NAPTR, DS, SSHFP, "
    "RRSIG, NSEC, DNSKEY, TLSA, SVCB, HTTPS, CAA) or a list index 0 to 32 (0: the system's host lookup)";

// The checks of the page's Go, with its warning texts; the message on err when one fails.
bool TakeFields(cli::Args& args, const CDnsResolver& resolver, Options& options, std::ostream& err) {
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
    const auto type = FindSearchType(args.Value("type").value_or(std::to_string(kDefaultSearchType)));
    if (!type) {
        err << kTypeRequired << "\n" << kTypeHint << "\n";
        return false;
    }
    options.searchType = *type;
    options.verbose = args.Has("verbose");
    if (options.searchType == kSystemLookup) {
        return true;
    }
    const auto server = args.Value("server");
    options.server = Target::From(server ? Trim(*server) : DefaultServers(resolver).front());
    if (options.server.text.empty()) {
        err << (!server || server->empty() ? kServerRequired : kServerInvalid) << "\n";
        return false;
    }
    return true;
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"type", "server"}, {"verbose"});
    if (!args.Parse(argv) || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one name or address" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    CDnsResolver resolver;
    Options options;
    if (!TakeFields(args, resolver, options, io.err)) {
        return cli::kExitBadInput;
    }
    const Result result = Lookup(options, resolver, cancel);
    io.out << Report({options.address.text, options.searchType, options.server.text}, result.text);
    // Anything but an answer is named on the error output, also a reply that says the name does not
    // exist, so that a script can tell them apart from the exit code alone.
    switch (result.outcome) {
        case Outcome::Done:
            return cli::kExitOk;
        case Outcome::NoAnswer:
        case Outcome::NotResolved:
        case Outcome::QueryFailed:
            io.err << result.status << "\n";
            break;
        case Outcome::Cancelled:
            break;
    }
    return cli::kExitRunFailed;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "nslookup", "NS Lookup: a DNS query of one type to a name server, or the system's host lookup",
        "[--type NAME|INDEX] [--server HOST] [--verbose] NAME", &Run};
    return command;
}

}  // namespace lp::nslookup
