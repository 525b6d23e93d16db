#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lp::cli {

struct Io;

enum class Format { Text, Json, Csv };
// Which address family a name resolves to: Any takes IPv4 first and IPv6 when the name has no IPv4.
enum class Family { Any, V4, V6 };

// The options every subcommand shares. CliMain takes them out of the arguments before the tool parses
// its own, so no tool reads them again:
//   --format text|json|csv   text (the report, as the page shows it) unless asked
//   -4 / -6                  the address family of a name
//   --time-limit SECONDS     the whole run; --timeout SECONDS means the same for the tools that have no
//                            --timeout of their own (ping, pingscan, traceroute and portscan keep theirs)
//   --live                   each row as it arrives, the summary at the end
//   --lf                     plain line feeds where the report has CR LF
struct Options {
    Format format = Format::Text;
    Family family = Family::Any;
    int timeLimitSeconds = 0;  // 0: no limit of the whole run
    // The option as typed ("--time-limit", or "--timeout" where it stands for it); empty when the limit is
    // the tool's default.
    std::string timeLimitOption;
    bool live = false;
    bool lf = false;
};

// Takes the shared options out of args (up to a "--", after which everything is an operand). False and
// error set on a bad value. ownTimeout: the tool has a --timeout of its own, which is left in args.
bool TakeCommonOptions(std::vector<std::string>& args, bool ownTimeout, Options& options, std::string& error);

// A typed value of structured output: numbers stay numbers in JSON. Monostate is JSON null, an empty CSV
// cell.
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
struct Field {
    std::string name;
    Value value;
};
using Fields = std::vector<Field>;

// One run as data: what `--format json` writes as one object, and `--format csv` as the rows under a
// header line (the inputs, statistics and error have no place in CSV; the error still goes to stderr).
struct Result {
    std::string tool;
    Fields inputs;
    std::vector<Fields> rows;
    Fields statistics;
    std::optional<std::string> error;
    // Rows a tool keeps in a compact form of its own, made one at a time as they are written, after rows:
    // how many, and the one at an index.
    std::size_t madeRows = 0;
    std::function<Fields(std::size_t)> makeRow = {};
};

void WriteJson(std::ostream& out, const Result& result);
// The header is the names of the first row, then names first seen in later rows, in order of appearance.
void WriteCsv(std::ostream& out, const Result& result);
// By io.options.format; writes nothing for text, whose report the tool prints itself.
void WriteResult(Io& io, const Result& result);

// Rows of a run as they arrive. Without --live the rows are kept and Finish writes the result whole (json,
// csv; text: nothing, the tool prints its report). With --live each row is written at once: its text line
// for text, a CSV line (the header before the first) for csv, one JSON object per line for json, with a
// last line holding the result without its rows (JSON Lines).
class RowWriter final {
public:
    RowWriter(Io& io, Result& result);
    void Add(Fields row, std::string_view textLine = {});
    void Finish();
    bool Live() const;

private:
    Io& m_io;
    Result& m_result;
    std::vector<std::string> m_csvHeader;
};

// JSON string and CSV cell forms, for tests and tools with output of their own shape.
std::string JsonString(std::string_view text);
std::string CsvCell(std::string_view text);

}  // namespace lp::cli
