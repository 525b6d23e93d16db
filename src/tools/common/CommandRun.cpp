#include "tools/common/CommandRun.h"

#include <cstdint>
#include <ostream>
#include <utility>

#include "core/MessageFormat.h"
#include "core/Messages.h"

namespace lp {

cli::Result NewResult(std::string tool, cli::Fields inputs) {
    cli::Result result;
    result.tool = std::move(tool);
    result.inputs = std::move(inputs);
    return result;
}

namespace {

int Outcome(cli::Io& io, const std::string& failure) {
    // A run ended from outside: what failed is the cancel's doing, and main says why the run ended.
    if (io.Ended()) {
        return cli::kExitRunFailed;
    }
    if (failure.empty()) {
        return cli::kExitOk;
    }
    io.err << failure << "\n";
    return cli::kExitRunFailed;
}

}  // namespace

int EndRun(cli::Io& io, cli::Result& result, const std::string& report, const std::string& failure) {
    if (!failure.empty()) {
        result.error = failure;
    }
    if (io.options.format == cli::Format::Text) {
        io.out << report;
    } else {
        cli::WriteResult(io, result);
    }
    return Outcome(io, failure);
}

int EndRowsRun(cli::Io& io, cli::Result& result, cli::RowWriter& rows, const std::string& report,
               const std::string& failure) {
    if (!failure.empty()) {
        result.error = failure;
    }
    rows.Finish();
    if (io.options.format == cli::Format::Text) {
        io.out << report;
    }
    return Outcome(io, failure);
}

void AddLineRows(cli::Result& result, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        result.rows.push_back({{"line", std::string(text.substr(0, end))}});
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    }
}

void AddStreamReply(cli::Result& result, const StreamReply& reply) {
    AddLineRows(result, reply.shown);
    result.statistics = {{"bytes", static_cast<std::int64_t>(reply.text.size())}, {"cut", reply.cut}};
}

int EndStreamRun(cli::Io& io, cli::Result& result, const StreamReply& reply, const std::string& host,
                 const std::string& report) {
    if (io.Ended()) {
        AddStreamReply(result, reply);
        return EndRun(io, result, reply.connected ? report : std::string(), cli::EndedText(io));
    }
    if (!reply.connected) {
        return EndRun(io, result, "", FormatMessage(msg::kUnableToConnect, {host}));
    }
    AddStreamReply(result, reply);
    return EndRun(io, result, report, "");
}

}  // namespace lp
