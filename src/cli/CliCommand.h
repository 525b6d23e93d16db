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

// Exit codes of a run a signal ended: 128 and the signal's number, as the shell reports a program that a
// signal killed, so scripts see Ctrl+C the way they always have.
inline constexpr int kExitSignalBase = 128;

// What ended a run from outside before it came to its end. The command line's main sets it (the signal
// handler, the whole-run limit) while the tool runs and cancels the run beside it.
struct RunEnd {
    std::atomic<int> signal{0};          // SIGINT, SIGTERM or SIGHUP; 0 when none came
    std::atomic<bool> timeLimit{false};  // the whole-run limit was reached
};

struct Io {
    std::ostream& out;
    std::ostream& err;
    Options options{};
    // Null when nothing can end the run from outside (tests of a single tool).
    const RunEnd* end = nullptr;

    bool Stopped() const { return end != nullptr && end->signal.load() != 0; }
    bool TimedOut() const { return end != nullptr && end->timeLimit.load(); }
    // The run was cancelled from outside: what the tool has is printed, and main says why, once.
    bool Ended() const { return Stopped() || TimedOut(); }
};

// Why the run was ended from outside, for standard error and the error of structured output: "Stopped"
// after a signal; after the whole-run limit, the limit with its option and value
// ("Time limit reached: --time-limit 60 (the default)"). Empty when the run was not ended so.
std::string EndedText(const Io& io);

struct Command {
    const char* name;
    const char* summary;
    const char* usage;  // options and operands, shown by `linkprober-cli NAME --help`
    int (*run)(const std::vector<std::string>& args, Io& io, const CancelToken& cancel);
};

}  // namespace lp::cli
