#include "tools/chargen/engine/CharGenCommand.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include "cli/CliArgs.h"
#include "cli/HostCheck.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "tools/chargen/engine/CharGenEngine.h"
#include "tools/chargen/engine/CharGenText.h"
#include "tools/common/CommandRun.h"

namespace lp::chargen {
namespace {

constexpr std::int64_t kDefaultSeconds = 5;
constexpr std::int64_t kMaxSeconds = 24 * 60 * 60;

// One row a second of the stream: how much came in that second, and the figures so far.
class SecondRows final : public Listener {
public:
    explicit SecondRows(cli::RowWriter& rows) : m_rows(rows) {}

    void OnChunk(std::string_view) override {}
    void OnFigures(const Figures& figures) override {
        if (figures.elapsedMs >= m_rowMs + 1000) {
            Add(figures);
        }
    }
    // The last part of a second, when anything came in it.
    void Flush(const Figures& figures) {
        if (figures.totalBytes > m_rowBytes) {
            Add(figures);
        }
    }

private:
    void Add(const Figures& figures) {
        const std::uint64_t bytes = figures.totalBytes - m_rowBytes;
        const std::uint64_t rate = BytesPerSecond(bytes, figures.elapsedMs - m_rowMs);
        m_rows.Add({{"elapsed_ms", static_cast<std::int64_t>(figures.elapsedMs)},
                    {"bytes", static_cast<std::int64_t>(bytes)},
                    {"bytes_per_second", static_cast<std::int64_t>(rate)},
                    {"total_bytes", static_cast<std::int64_t>(figures.totalBytes)}},
                   Printf("%s  %llu bytes  %llu bytes/sec", TimeText(figures.elapsedMs).c_str(),
                          static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(rate)));
        m_rowMs = figures.elapsedMs;
        m_rowBytes = figures.totalBytes;
    }

    cli::RowWriter& m_rows;
    std::uint64_t m_rowMs = 0;
    std::uint64_t m_rowBytes = 0;
};

cli::Fields Statistics(const Figures& figures) {
    const bool any = figures.totalBytes > 0;
    return {{"total_bytes", static_cast<std::int64_t>(figures.totalBytes)},
            {"elapsed_ms", static_cast<std::int64_t>(figures.elapsedMs)},
            {"average_bytes_per_second", static_cast<std::int64_t>(figures.averageRate)},
            {"highest_bytes_per_second",
             any ? cli::Value(static_cast<std::int64_t>(figures.highestRate)) : cli::Value()},
            {"lowest_bytes_per_second",
             any ? cli::Value(static_cast<std::int64_t>(figures.lowestRate)) : cli::Value()}};
}

int RunCommand(const std::vector<std::string>& argv, cli::Io& io, const CancelToken& cancel) {
    cli::Args args({"seconds"}, {});
    std::optional<std::int64_t> seconds;
    if (args.Parse(argv)) {
        seconds = args.Number("seconds", kDefaultSeconds, 1, kMaxSeconds);
    }
    if (!seconds || args.Operands().size() != 1) {
        io.err << (args.Error().empty() ? "Give one host" : args.Error()) << "\n";
        return cli::kExitBadInput;
    }
    std::string target = args.Operands().front();
    if (!ParseTarget(target)) {
        io.err << msg::kTargetRequired << "\n";
        return cli::kExitBadInput;
    }
    if (!cli::CheckHost(io, target, true)) {
        return cli::kExitBadInput;
    }
    cli::Result result = NewResult("chargen", {{"server", target}, {"seconds", *seconds}});
    cli::RowWriter rows(io, result);
    SecondRows listener(rows);
    const Result run =
        Run({Target::From(target), kPort, static_cast<int>(*seconds * 1000), cli::FamilyOf(io)}, cancel,
            &listener);
    if (!run.connected) {
        return EndRun(io, result, "",
                      io.Ended() ? cli::EndedText(io) : FormatMessage(msg::kUnableToConnect, {target}));
    }
    listener.Flush(run.figures);
    result.statistics = Statistics(run.figures);
    return EndRowsRun(io, result, rows, Report(target, TextsOf(run.figures), ResultText(run.shownText)),
                      io.Ended() ? cli::EndedText(io) : std::string());
}

}  // namespace

const cli::Command& CliCommand() {
    static const cli::Command command{
        "chargen", "Character Generator: how fast a host's chargen service streams",
        "[--seconds N] HOST\n"
        "  --seconds N     how long to receive, 1 to 86400 seconds (default 5)\n"
        "  --timeout S     the whole run, in seconds (default: none, --seconds bounds it)\n"
        "  --live          print a row each second as the stream goes\n"
        "Rows: one a second: the bytes of that second, their rate and the total so far.\n"
        "Example: linkprober-cli chargen --seconds 5 --format json 192.0.2.19",
        &RunCommand};
    return command;
}

}  // namespace lp::chargen
