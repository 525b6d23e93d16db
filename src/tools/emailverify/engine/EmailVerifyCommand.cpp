#include "tools/emailverify/engine/EmailVerifyCommand.h"

#include <ostream>
#include <string>

#include "cli/CliArgs.h"
#include "cli/HostCheck.h"
#include "core/HostText.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "dns/DnsConfig.h"
#include "tools/common/CommandRun.h"
#include "tools/emailverify/engine/EmailVerifyEngine.h"
#include "tools/emailverify/engine/EmailVerifyText.h"

namespace lp::emailverify {
namespace {

constexpr const char* kNotVerified = "Email address not verified: %1!s!";

// The checks of the page's Go, with its warning texts, and the host check of the command line; the
// message on standard error when one fails. Without --server the machine's first configured name server
// stands in the field.
bool TakeFields(cli::Args& args, Options& options, cli::Io& io) {
    std::ostream& err = io.err;
    options.typed = args.Operands().front();
    if (Trim(options.typed).empty()) {
        err << kAddressRequired << "\n";
        return false;
    }
    const auto address = ParseEmailAddress(options.typed);
    if (!address) {
        err << kAddressInvalid << "\n";
        return false;
    }
    options.address = *address;
    // A literal of a family -4 forbids is refused as a host of that family would be.
    if (address->literal && !cli::CheckHost(io, address->literal->ToString(), true)) {
        return false;
    }
    const auto server = args.Value("server");
    const auto configured = DiscoverServers(options.paths);
    std::string serverText = server ? *server : configured.empty() ? std::string() : configured.front();
    if (serverText.empty()) {
        err << kServerRequired << "\n";
        return false;
    }
    serverText = Trim(serverText);
    if (serverText.empty()) {
        err << kServerInvalid << "\n";
        return false;
    }
    // -4 and -6 choose the mail hosts' family; the name server is reached as it is given.
    if (const auto warning = CheckHostText(serverText, {.acceptsV6 = true})) {
        err << (*warning == msg::kAddressInvalid ? kServerInvalid : *warning) << "\n";
        return false;
    }
    options.nameServer = Target::From(serverText);
    options.family = cli::FamilyOf(io);
    options.verbose = args.Has("verbose");
    options.useVrfy = args.Has("vrfy");
    return true;
}

std::string FailureMessage(Outcome outcome, const Options& options) {
    switch (outcome) {
        case Outcome::NoDnsReply:
            return kNoDnsResponse;
        case Outcome::NoMxRecord:
            return FormatMessage(kNoMxRecord, {options.address.domain});
        case Outcome::Exhausted:
            return FormatMessage(kListExhausted, {options.address.domain});
        case Outcome::NotVerified:
        case Outcome::QuitFailed:
            return FormatMessage(kNotVerified, {options.typed});
        case Outcome::Verified:
        case Outcome::Cancelled:
            break;
    }
    return {};
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"server"}, {"verbose", "vrfy"});
    if (!args.Parse(argv) || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one email address" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    Options options;
    if (!TakeFields(args, options, io)) {
        return cli::kExitBadInput;
    }
    cli::Result result = NewResult(
        "emailverify",
        {{"address", options.typed}, {"server", options.nameServer.text}, {"vrfy", options.useVrfy}});
    LookupCaches caches;
    std::string text;
    const Summary summary = Verify(
        options, caches, [&text](const std::string& piece) { text += piece; }, cancel);
    const Outcome outcome = summary.outcome;
    AddLineRows(result, text);
    result.statistics = {{"verified", outcome == Outcome::Verified}};
    const std::string failure = io.Ended() ? cli::EndedText(io) : FailureMessage(outcome, options);
    const int status =
        EndRun(io, result, Report(ReportedNameServer(options.nameServer.text, summary), text), failure);
    // Ctrl+C leaves the address unverified, though it names no failure of the servers.
    return outcome == Outcome::Verified ? status : cli::kExitRunFailed;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "emailverify",
        "Email Verify: asks the mail servers of an address's domain whether "
        "they accept it (SMTP VRFY, RCPT TO)",
        "[--server NS] [--verbose] [--vrfy] ADDRESS\n"
        "  --server NS     the name server asked for the mail exchangers (default: the first configured)\n"
        "  --verbose       the SMTP dialogue too\n"
        "  --vrfy          ask with VRFY before RCPT TO (default: RCPT TO only)\n"
        "  -4, -6          mail hosts' IPv4 or IPv6 addresses only (default: IPv4, then IPv6)\n"
        "  --timeout S     the whole run, in seconds (default 60)\n"
        "  ADDRESS         local@domain, or local@[IPv6:2001:db8::1] to ask that host alone\n"
        "Rows: the lines of the result text.\n"
        "Example: linkprober-cli emailverify --format json jane@example.com",
        &Run};
    return command;
}

}  // namespace lp::emailverify
