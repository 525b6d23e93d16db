#include "tools/echoplus/engine/EchoCommand.h"

#include <optional>
#include <ostream>

#include "cli/CliArgs.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/echoplus/engine/EchoExchange.h"
#include "tools/echoplus/engine/EchoMessages.h"
#include "tools/echoplus/engine/EchoReport.h"

namespace lp::echoplus {
namespace {

int RunCommand(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"port"}, {"udp", "hex", "crlf"});
    if (!args.Parse(argv) || args.Operands().size() != 2) {
        io.err << (args.Error().empty() ? "Give a host and the text to send" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    std::string host = args.Operands()[0];
    if (host.empty()) {
        io.err << msg::kAddressRequired << "\n";
        return cli::kExitBadInput;
    }
    if (!ParseTarget(host)) {
        io.err << msg::kAddressInvalid << "\n";
        return cli::kExitBadInput;
    }
    const std::optional<std::uint16_t> port =
        ParsePort(args.Value("port").value_or(std::to_string(kEchoPort)));
    if (!port) {
        io.err << kPortRequired << "\n";
        return cli::kExitBadInput;
    }
    ExchangeOptions options;
    options.target = {lp::Target::From(host), *port, args.Has("udp")};
    options.text = args.Operands()[1];
    options.crlf = args.Has("crlf");
    options.hex = args.Has("hex");
    const ExchangeResult result = Exchange(options, cancel);
    if (!result.connected) {
        io.err << FormatMessage(msg::kUnableToConnect, {host}) << "\n";
        return cli::kExitRunFailed;
    }
    io.out << Report(host, result.sentText, result.receivedText);
    switch (result.end) {
        case ExchangeEnd::Quiet:
        case ExchangeEnd::Cancelled:
            return cli::kExitOk;
        case ExchangeEnd::ClosedByServer:
            io.err << kClosedByServer << "\n";
            return cli::kExitRunFailed;
        case ExchangeEnd::Refused:
            io.err << FormatMessage(msg::kUnableToConnect, {host}) << "\n";
            return cli::kExitRunFailed;
        case ExchangeEnd::Error:
            break;
    }
    io.err << "The session failed\n";
    return cli::kExitRunFailed;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "echo", "Echo Plus: send a line to a server and print what comes back within a short wait",
        "[--udp] [--port N] [--hex] [--crlf] HOST TEXT   (port 7, the echo service, unless --port; Enter is "
        "LF unless --crlf)",
        &RunCommand};
    return command;
}

}  // namespace lp::echoplus
