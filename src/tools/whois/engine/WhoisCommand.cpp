#include "tools/whois/engine/WhoisCommand.h"

#include <ostream>

#include "cli/CliArgs.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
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
    const StreamReply reply = Lookup({Target::From(server), QueryText(query)}, cancel);
    if (!reply.connected) {
        io.err << FormatMessage(msg::kUnableToConnect, {server}) << "\n";
        return cli::kExitRunFailed;
    }
    if (!reply.sent && !reply.cancelled) {
        io.err << "Unable to send the query to: " << server << "\n";
        return cli::kExitRunFailed;
    }
    io.out << Report(Trim(query), server, StreamReplyText(reply));
    return cli::kExitOk;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{"whois",
                                      "Whois: what a whois server knows about a domain, network or person",
                                      "[--server HOST] QUERY", &Run};
    return command;
}

}  // namespace lp::whois
