#pragma once

#include <string>
#include <string_view>

#include "cli/CliCommand.h"
#include "cli/HostCheck.h"
#include "tools/common/StreamQuery.h"

namespace lp {

// A result of the tool with its inputs, to be filled by the run.
cli::Result NewResult(std::string tool, cli::Fields inputs);

// The end of a subcommand's run. Text: the report (when there is one) on standard output. json and csv:
// the result, with the failure as its error. A failure also goes to standard error, and makes the exit
// code that of a failed run; a run ended from outside leaves standard error to main, which says why.
int EndRun(cli::Io& io, cli::Result& result, const std::string& report, const std::string& failure);

// EndRun for a run whose rows went out through a RowWriter of result (each at once under --live): the
// writer is finished, and the report (text) follows the rows as their summary.
int EndRowsRun(cli::Io& io, cli::Result& result, cli::RowWriter& rows, const std::string& report,
               const std::string& failure);

// A text answer as rows: one row, {"line": text}, for each line of text whose lines end in CR LF.
void AddLineRows(cli::Result& result, std::string_view text);

// The answer of a stream query as rows (its shown lines) and statistics (the bytes received, whether the
// answer was cut at its bound).
void AddStreamReply(cli::Result& result, const StreamReply& reply);

// The end of a stream query's run: a run ended from outside (the whole-run limit, a signal) prints what
// had arrived; one that could not connect to host has no report; otherwise the report of the answer.
int EndStreamRun(cli::Io& io, cli::Result& result, const StreamReply& reply, const std::string& host,
                 const std::string& report);

}  // namespace lp
