#include "cli/CliOutput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "cli/CliCommand.h"

namespace lp::cli {
namespace {

constexpr int kMaxTimeLimit = 7 * 24 * 3600;

bool ParseTimeLimit(const std::string& text, int& seconds) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
    return ec == std::errc() && ptr == end && seconds >= 1 && seconds <= kMaxTimeLimit;
}

// "--name=value" or "--name value"; the value and how many arguments it took, or nullopt.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t i,
                                       const std::string& name, std::size_t& used) {
    const std::string& arg = args[i];
    const std::string flag = "--" + name;
    if (arg == flag) {
        used = 2;
        return i + 1 < args.size() ? std::optional<std::string>(args[i + 1]) : std::nullopt;
    }
    if (arg.rfind(flag + "=", 0) == 0) {
        used = 1;
        return arg.substr(flag.size() + 1);
    }
    return std::nullopt;
}

bool IsOption(const std::string& arg, const std::string& name) {
    return arg == "--" + name || arg.rfind("--" + name + "=", 0) == 0;
}

// Valid UTF-8 kept as it is; a stray or cut-short octet becomes U+FFFD, so the JSON is always valid.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t min = 0;
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

std::string NumberText(double value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    char buffer[32];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, ptr) : "null";
}

std::string JsonValue(const Value& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t n) const { return std::to_string(n); }
        std::string operator()(double d) const { return NumberText(d); }
        std::string operator()(const std::string& s) const { return JsonString(s); }
    };
    return std::visit(Visitor{}, value);
}

std::string CsvValue(const Value& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t n) const { return std::to_string(n); }
        std::string operator()(double d) const { return std::isfinite(d) ? NumberText(d) : std::string(); }
        std::string operator()(const std::string& s) const { return CsvCell(s); }
    };
    return std::visit(Visitor{}, value);
}

std::string JsonObject(const Fields& fields) {
    std::string text = "{";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        text += (i == 0 ? "" : ", ") + JsonString(fields[i].name) + ": " + JsonValue(fields[i].value);
    }
    return text + "}";
}

// Each row of the result, those kept as fields and then those made as they are written.
void ForEachRow(const Result& result, const std::function<void(const Fields&)>& each) {
    for (const Fields& row : result.rows) {
        each(row);
    }
    for (std::size_t i = 0; i < result.madeRows && result.makeRow; ++i) {
        each(result.makeRow(i));
    }
}

// The result as one JSON object; rows left out, and all on one line, when they were written one by one.
void WriteJsonObject(std::ostream& out, const Result& result, bool withRows,
                     const std::optional<std::string>& error) {
    const char* next = withRows ? ",\n  " : ", ";
    out << (withRows ? "{\n  " : "{") << "\"tool\": " << JsonString(result.tool) << next
        << "\"inputs\": " << JsonObject(result.inputs);
    if (withRows) {
        out << ",\n  \"rows\": [";
        bool first = true;
        ForEachRow(result, [&](const Fields& row) {
            out << (first ? "\n    " : ",\n    ") << JsonObject(row);
            first = false;
        });
        out << (first ? "]" : "\n  ]");
    }
    out << next << "\"statistics\": " << JsonObject(result.statistics) << next
        << "\"error\": " << (error ? JsonString(*error) : std::string("null"))
        << (withRows ? "\n}\n" : "}\n");
}

void AddNames(std::vector<std::string>& header, const Fields& row) {
    for (const Field& field : row) {
        if (std::find(header.begin(), header.end(), field.name) == header.end()) {
            header.push_back(field.name);
        }
    }
}

std::string CsvLine(const std::vector<std::string>& header, const Fields& row) {
    std::string line;
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (i != 0) {
            line += ',';
        }
        const auto it =
            std::find_if(row.begin(), row.end(), [&](const Field& f) { return f.name == header[i]; });
        if (it != row.end()) {
            line += CsvValue(it->value);
        }
    }
    // A row of one empty cell would be an empty line, which CSV readers skip: the cell is quoted, as
    // Python's csv module writes it.
    return (line.empty() && !header.empty() ? "\"\"" : line) + "\r\n";
}

std::string CsvHeader(const std::vector<std::string>& header) {
    std::string line;
    for (std::size_t i = 0; i < header.size(); ++i) {
        line += (i == 0 ? "" : ",") + CsvCell(header[i]);
    }
    return line + "\r\n";
}

// A run ended from outside failed for that reason, whatever its tool made of the cancelled calls.
std::optional<std::string> ErrorOf(const Io& io, const Result& result) {
    const std::string ended = EndedText(io);
    return ended.empty() ? result.error : ended;
}

}  // namespace

bool TakeCommonOptions(std::vector<std::string>& args, bool ownTimeout, Options& options,
                       std::string& error) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        std::size_t used = 1;
        if (arg == "-4" || arg == "-6") {
            options.family = arg == "-4" ? Family::V4 : Family::V6;
        } else if (arg == "--live" || arg == "--lf") {
            (arg == "--live" ? options.live : options.lf) = true;
        } else if (IsOption(arg, "format")) {
            const auto value = OptionValue(args, i, "format", used);
            if (value == "text" || value == "json" || value == "csv") {
                options.format = *value == "text"   ? Format::Text
                                 : *value == "json" ? Format::Json
                                                    : Format::Csv;
            } else {
                error = "--format must be text, json or csv";
                return false;
            }
        } else if (IsOption(arg, "time-limit") || (!ownTimeout && IsOption(arg, "timeout"))) {
            const std::string name = IsOption(arg, "timeout") ? "timeout" : "time-limit";
            const auto value = OptionValue(args, i, name, used);
            if (!value || !ParseTimeLimit(*value, options.timeLimitSeconds)) {
                error = "--" + name + " must be a whole number of seconds from 1 to " +
                        std::to_string(kMaxTimeLimit);
                return false;
            }
            options.timeLimitOption = "--" + name;
        } else {
            rest.push_back(arg);
        }
        i += used - 1;
    }
    args = std::move(rest);
    return true;
}

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8Length(text, i);
        if (length == 0) {
            json += "\\ufffd";
            ++i;
            continue;
        }
        if (length > 1) {
            json.append(text.substr(i, length));
        } else if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '\r') {
            json += "\\r";
        } else if (c == '\t') {
            json += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            json += buffer;
        } else {
            json += static_cast<char>(c);
        }
        i += length;
    }
    return json + "\"";
}

std::string CsvCell(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string cell = "\"";
    for (const char c : text) {
        cell += c;
        if (c == '"') {
            cell += '"';
        }
    }
    return cell + "\"";
}

void WriteJson(std::ostream& out, const Result& result) {
    WriteJsonObject(out, result, true, result.error);
}

void WriteCsv(std::ostream& out, const Result& result) {
    std::vector<std::string> header;
    ForEachRow(result, [&](const Fields& row) { AddNames(header, row); });
    out << CsvHeader(header);
    ForEachRow(result, [&](const Fields& row) { out << CsvLine(header, row); });
}

void WriteResult(Io& io, const Result& result) {
    if (io.options.format == Format::Json) {
        WriteJsonObject(io.out, result, true, ErrorOf(io, result));
    } else if (io.options.format == Format::Csv) {
        WriteCsv(io.out, result);
    }
}

std::string EndedText(const Io& io) {
    if (io.Stopped()) {
        return "Stopped";
    }
    if (!io.TimedOut()) {
        return {};
    }
    const std::string& option = io.options.timeLimitOption;
    return "Time limit reached: " + (option.empty() ? std::string("--time-limit") : option) + " " +
           std::to_string(io.options.timeLimitSeconds) + (option.empty() ? " (the default)" : "");
}

RowWriter::RowWriter(Io& io, Result& result) : m_io(io), m_result(result) {}

bool RowWriter::Live() const {
    return m_io.options.live;
}

void RowWriter::Add(Fields row, std::string_view textLine) {
    if (!Live()) {
        m_result.rows.push_back(std::move(row));
        return;
    }
    switch (m_io.options.format) {
        case Format::Text:
            m_io.out << textLine;
            if (textLine.empty() || textLine.back() != '\n') {
                m_io.out << "\r\n";
            }
            break;
        case Format::Csv:
            if (m_csvHeader.empty()) {
                AddNames(m_csvHeader, row);
                m_io.out << CsvHeader(m_csvHeader);
            }
            m_io.out << CsvLine(m_csvHeader, row);
            break;
        case Format::Json:
            m_io.out << JsonObject(row) << "\n";
            break;
    }
    m_io.out.flush();
}

void RowWriter::Finish() {
    if (!Live()) {
        WriteResult(m_io, m_result);
    } else if (m_io.options.format == Format::Json) {
        // The last line of JSON Lines: the result without its rows, which came before it.
        WriteJsonObject(m_io.out, m_result, false, ErrorOf(m_io, m_result));
    }
    m_io.out.flush();
}

}  // namespace lp::cli
