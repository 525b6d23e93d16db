#pragma once

#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/CliOutput.h"
#include "core/CancelToken.h"

namespace lp::cli {

// Exit codes shared by every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRunFailed = 1;  // no connection, no reply: message on stderr, findings on stdout
inline constexpr int kExitBadInput = 2;   // the page's field warning on stderr

struct Io {
    std::ostream& out;
    std::ostream& err;
    Options options{};
    // Set when the whole-run limit cancelled the run; null when there is none.
    const std::atomic<bool>* timedOut = nullptr;

    bool TimedOut() const { return timedOut != nullptr && timedOut->load(); }
};

// "No answer from HOST within N s": what a run the whole-run limit ended says.
std::string TimedOutText(const Io& io, const std::string& host);
// TimedOutText on stderr; the run's failure status to return.
int ReportTimedOut(Io& io, const std::string& host);

struct Command {
    const char* name;
    const char* summary;
    const char* usage;  // options and operands, shown by `linkprober-cli NAME --help`
    int (*run)(const std::vector<std::string>& args, Io& io, const CancelToken& cancel);
};

}  // namespace lp::cli
