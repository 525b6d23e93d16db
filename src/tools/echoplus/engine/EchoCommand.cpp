#include "tools/echoplus/engine/EchoCommand.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>

#include "cli/CliArgs.h"
#include "cli/HostCheck.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/SafeText.h"
#include "core/Text.h"
#include "tools/common/CommandRun.h"
#include "tools/echoplus/engine/EchoExchange.h"
#include "tools/echoplus/engine/EchoMessages.h"
#include "tools/echoplus/engine/EchoReport.h"
#include "tools/echoplus/engine/ReceivedFormat.h"

namespace lp::echoplus {
namespace {

// Why the session failed, or nothing: a wait that ended quietly, or by Ctrl+C, is a done run.
std::string Failure(const ExchangeResult& exchange, const std::string& host, const cli::Io& io) {
    if (io.Ended()) {
        return cli::EndedText(io);
    }
    if (!exchange.connected) {
        return FormatMessage(msg::kUnableToConnect, {host});
    }
    switch (exchange.end) {
        case ExchangeEnd::Quiet:
        case ExchangeEnd::Cancelled:
            return {};
        case ExchangeEnd::ClosedByServer:
            return kClosedByServer;
        case ExchangeEnd::Refused:
            return FormatMessage(msg::kUnableToConnect, {host});
        case ExchangeEnd::Error:
            break;
    }
    return "The session failed";
}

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
    if (!cli::CheckHost(io, host, true)) {
        return cli::kExitBadInput;
    }
    ExchangeOptions options;
    options.target = {lp::Target::From(host), *port, args.Has("udp"), cli::FamilyOf(io)};
    options.text = args.Operands()[1];
    options.crlf = args.Has("crlf");
    options.hex = args.Has("hex");
    cli::Result result = NewResult("echo", {{"server", host},
                                            {"port", std::int64_t{*port}},
                                            {"protocol", std::string(options.target.udp ? "udp" : "tcp")},
                                            {"text", options.text}});
    cli::RowWriter rows(io, result);
    options.onRead = [&](std::string_view data, std::chrono::milliseconds after) {
        const std::string shown = SafeText(ToCrLf(FormatRead(data, options.hex)));
        rows.Add({{"after_ms", static_cast<std::int64_t>(after.count())},
                  {"bytes", static_cast<std::int64_t>(data.size())},
                  {"text", shown}},
                 shown);
    };
    const ExchangeResult exchange = Exchange(options, cancel);
    const std::string failure = Failure(exchange, host, io);
    if (!exchange.connected) {
        return EndRun(io, result, "", failure);
    }
    return EndRowsRun(io, result, rows, Report(host, exchange.sentText, exchange.receivedText), failure);
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "echo", "Echo Plus: send a line to a server and print what comes back within a short wait",
        "[--udp] [--port N] [--hex] [--crlf] HOST TEXT\n"
        "  --udp           over UDP (default: TCP)\n"
        "  --port N        the server's port (default 7, the echo service)\n"
        "  --hex           show what comes back in rows of hexadecimal\n"
        "  --crlf          end the line with CR LF (default: LF)\n"
        "  --timeout S     the whole run, in seconds (default 60; the answer is awaited until 0.5 s pass\n"
        "                  quietly, 5 s at most)\n"
        "  --live          print each read as it comes\n"
        "Rows: the reads of what came back.\n"
        "Example: linkprober-cli echo --format json 192.0.2.7 hello",
        &RunCommand};
    return command;
}

}  // namespace lp::echoplus
