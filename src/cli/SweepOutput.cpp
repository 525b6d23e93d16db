#include "cli/SweepOutput.h"

#include <ostream>

namespace lp::cli {

SweepOutput::SweepOutput(Io& io, Result& result, std::size_t columns)
    : m_io(io),
      m_result(result),
      m_writer(io, result),
      m_rows(columns),
      m_progress(io.err, TerminalProgress::ShownOn(io.err)) {}

void SweepOutput::Add(const ListRow& cells, Fields fields) {
    if (!m_writer.Live() && !WantsFields()) {
        m_rows.Add(cells);
        return;
    }
    // A row going to the same terminal as the progress line must not land in the middle of it.
    m_progress.Clear();
    m_writer.Add(std::move(fields),
                 m_writer.Live() && !WantsFields() ? ListLine(cells, m_rows.Columns()) : "");
}

void SweepOutput::Finish(const std::string& report, const std::string& failure) {
    m_progress.Clear();
    if (!WantsFields()) {
        m_io.out << report;
        return;
    }
    if (!failure.empty()) {
        m_result.error = failure;
    }
    m_writer.Finish();
}

}  // namespace lp::cli
