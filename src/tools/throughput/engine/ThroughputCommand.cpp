#include "tools/throughput/engine/ThroughputCommand.h"

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliArgs.h"
#include "tools/throughput/engine/ThroughputEngine.h"
#include "tools/throughput/engine/ThroughputReport.h"

namespace lp::throughput {
namespace {

// The first line of the file: a password never stands on the command line, where others can read it.
std::optional<std::string> ReadPassword(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line)) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"user", "password-file", "cacert"}, {});
    if (!args.Parse(argv) || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one URL" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    const std::optional<Url> url = CheckUrl(args.Operands().front());
    if (!url) {
        io.err << kInvalidUrl << "\n";
        return cli::kExitBadInput;
    }
    Options options{*url, args.Value("user").value_or(""), "", args.Value("cacert").value_or("")};
    if (const auto file = args.Value("password-file")) {
        const auto password = ReadPassword(*file);
        if (!password) {
            io.err << "Cannot read the password from: " << *file << "\n";
            return cli::kExitBadInput;
        }
        options.password = *password;
    }
    std::vector<ListRow> rows;
    FigureTexts figures = Statistics::ClearedTexts();
    const Events events{{}, [&](const Row& row, const Statistics& statistics) {
                            rows.push_back(RowCells(row));
                            figures = statistics.Texts();
                        }};
    const Result result = lp::throughput::Run(options, events, cancel);
    io.out << Report(args.Operands().front(), figures, rows);
    if (result.outcome == Outcome::Failed) {
        io.err << result.failure << "\n";
        return cli::kExitRunFailed;
    }
    io.err << FinalStatus(result) << "\n";
    return cli::kExitOk;
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "throughput", "Throughput: the time to download a web page and its objects, or a file over FTP",
        "[--user USER] [--password-file FILE] [--cacert FILE] URL", &Run};
    return command;
}

}  // namespace lp::throughput
