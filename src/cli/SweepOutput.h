#pragma once

#include <cstdint>
#include <string>

#include "cli/CliCommand.h"
#include "cli/CliOutput.h"
#include "cli/TerminalProgress.h"
#include "core/RowTable.h"

namespace lp::cli {

// The command line's side of a sweep of a range: its rows kept compactly for the text report, or handed
// to a RowWriter as named fields (json, csv) and, with --live, written as they come; its progress on the
// terminal. result.rows stays empty in text mode, so a /16 costs its text once.
class SweepOutput final {
public:
    SweepOutput(Io& io, Result& result, std::size_t columns);

    // Whether rows need their named fields (json or csv); text needs only the cells.
    bool WantsFields() const { return m_io.options.format != Format::Text; }
    void Add(const ListRow& cells, Fields fields);
    void Progress(std::uint64_t done, std::uint64_t total) { m_progress.Update(done, total); }

    // The rows the text report lists: none when they went out one by one (--live).
    const RowTable& ReportRows() const { return m_rows; }
    // The end of a run that reached its range: text prints report (the list, or with --live the
    // summary after the rows); json and csv write the result, with failure as its error when not empty.
    void Finish(const std::string& report, const std::string& failure = {});

private:
    Io& m_io;
    Result& m_result;
    RowWriter m_writer;
    RowTable m_rows;
    TerminalProgress m_progress;
};

}  // namespace lp::cli
