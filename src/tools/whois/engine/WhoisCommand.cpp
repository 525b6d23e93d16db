#include "tools/whois/engine/WhoisCommand.h"

#include <ostream>

#include "cli/CliArgs.h"
#include "cli/HostCheck.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/common/CommandRun.h"
#include "tools/whois/engine/WhoisEngine.h"

namespace lp::whois {
namespace {

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"server"}, {});
    if (!args.Parse(argv) || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one query" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    const std::string& query = args.Operands().front();
    const std::string server = Trim(args.Value("server").value_or(PublicServers().front()));
    if (server.empty()) {
        io.err << msg::kAddressInvalid << "\n";
        return cli::kExitBadInput;
    }
    if (!cli::CheckHost(io, server, true)) {
        return cli::kExitBadInput;
    }
    cli::Result result = NewResult("whois", {{"query", Trim(query)}, {"server", server}});
    const StreamReply reply = Lookup(
        {.server = Target::From(server), .query = QueryText(query), .family = cli::FamilyOf(io)}, cancel);
    if (reply.connected && !reply.sent && !reply.cancelled) {
        return EndRun(io, result, "", "Unable to send the query to: " + server);
    }
    return EndStreamRun(io, result, reply, server, Report(Trim(query), server, StreamReplyText(reply)));
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{"whois",
                                      "Whois: what a whois server knows about a domain, network or person",
                                      "[--server HOST] QUERY\n"
                                      "  --server HOST   the whois server (default whois.internic.net)\n"
                                      "  --timeout S     the whole run, in seconds (default 60)\n"
                                      "Rows: the lines of the answer.\n"
                                      "Example: linkprober-cli whois --format json example.com",
                                      &Run};
    return command;
}

}  // namespace lp::whois
