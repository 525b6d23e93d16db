#include "tools/throughput/engine/ThroughputCommand.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliArgs.h"
#include "cli/HostCheck.h"
#include "tools/common/CommandRun.h"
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

double Ms(std::chrono::microseconds time) {
    return static_cast<double>(time.count()) / 1000.0;
}

// A row under --live as the report's list has it: each cell followed by a tab.
std::string LiveLine(const ListRow& cells) {
    std::string line;
    for (const std::string& cell : cells) {
        line += std::string(ListCell(cell)) + "\t";
    }
    return line;
}

cli::Fields RowFields(const Row& row) {
    if (row.errorStatus != 0) {
        return {{"number", static_cast<std::int64_t>(row.number)},
                {"name", row.name},
                {"time_ms", cli::Value()},
                {"bytes", cli::Value()},
                {"error_status", static_cast<std::int64_t>(row.errorStatus)}};
    }
    return {{"number", static_cast<std::int64_t>(row.number)},
            {"name", row.name},
            {"time_ms", Ms(row.time)},
            {"bytes", static_cast<std::int64_t>(row.bytes)},
            {"error_status", cli::Value()}};
}

cli::Fields StatisticsFields(const Statistics& statistics, const Result& run) {
    const auto count = static_cast<std::int64_t>(statistics.Count());
    const auto totalUs = statistics.Total().count();
    return {
        {"items", count},
        {"max_ms", Ms(statistics.Max())},
        {"min_ms", Ms(statistics.Min())},
        {"avg_ms", count == 0 ? 0.0 : Ms(statistics.Total()) / static_cast<double>(count)},
        {"bytes_per_second",
         totalUs == 0 ? 0.0 : static_cast<double>(statistics.Bytes()) * 1e6 / static_cast<double>(totalUs)},
        {"total_transfer_ms", Ms(statistics.Total())},
        {"total_bytes", static_cast<std::int64_t>(statistics.Bytes())},
        {"connection_ms", static_cast<std::int64_t>(run.elapsed.count())}};
}

int Run(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"user", "password-file", "cacert"}, {});
    if (!args.Parse(argv) || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one URL" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    if (const auto warning = UrlWarning(args.Operands().front(), cli::FamilyOf(io))) {
        io.err << *warning << "\n";
        return cli::kExitBadInput;
    }
    const std::optional<Url> url = CheckUrl(args.Operands().front());
    Options options{*url, args.Value("user").value_or(""), "", args.Value("cacert").value_or(""),
                    cli::FamilyOf(io)};
    if (const auto file = args.Value("password-file")) {
        const auto password = ReadPassword(*file);
        if (!password) {
            io.err << "Cannot read the password from: " << *file << "\n";
            return cli::kExitBadInput;
        }
        options.password = *password;
    }
    cli::Result result = NewResult("throughput", {{"url", args.Operands().front()}, {"user", options.user}});
    cli::RowWriter writer(io, result);
    RowLog rows;
    Statistics last;
    const Events events{{}, [&](const Row& row, const Statistics& statistics) {
                            rows.Add(row);
                            if (writer.Live()) {
                                writer.Add(RowFields(row), LiveLine(RowCells(row)));
                            }
                            last = statistics;
                        }};
    const Result run = lp::throughput::Run(options, events, cancel);
    if (!writer.Live()) {
        result.madeRows = rows.Size();
        result.makeRow = [&rows](std::size_t i) { return RowFields(rows.At(i)); };
    }
    result.statistics = StatisticsFields(last, run);
    std::string failure;
    if (io.Ended()) {
        failure = cli::EndedText(io);
    } else if (run.outcome == Outcome::Failed) {
        failure = run.failure;
    } else if (run.documentRefused != 0) {
        failure = "The document was answered with ERROR " + std::to_string(run.documentRefused);
    } else {
        io.err << FinalStatus(run) << "\n";
    }
    if (io.options.format == cli::Format::Text) {
        WriteReport(io.out, args.Operands().front(),
                    last.Count() == 0 ? Statistics::ClearedTexts() : last.Texts(), rows);
    }
    return EndRowsRun(io, result, writer, {}, failure);
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "throughput", "Throughput: the time to download a web page and its objects, or a file over FTP",
        "[--user USER] [--password-file FILE] [--cacert FILE] URL\n"
        "  --user USER          the login (default: none)\n"
        "  --password-file F    the password, the first line of F (never on the command line)\n"
        "  --cacert FILE        certificates to trust for https (default: the system's)\n"
        "  --timeout S          the whole run, in seconds (default 3600; a transfer that stalls 60 s\n"
        "                       ends by itself)\n"
        "  --live               print each object as it is timed\n"
        "  -4, -6               the URL's host over IPv4 or IPv6 only (default: IPv4, then IPv6)\n"
        "  URL                  http://, https:// or ftp://; an IPv6 host in brackets:\n"
        "                       http://[2001:db8::1]:8080/\n"
        "Rows: the document and each object it refers to, with its time and size.\n"
        "Example: linkprober-cli throughput --format json http://192.0.2.80/",
        &Run};
    return command;
}

}  // namespace lp::throughput
