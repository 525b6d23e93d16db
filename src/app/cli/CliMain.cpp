#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/Commands.h"
#include "cli/LineFeeds.h"
#include "core/LookupPool.h"

namespace {

std::atomic<lp::CancelToken*> g_cancel{nullptr};
lp::cli::RunEnd g_end;

// Ctrl+C, SIGTERM and SIGHUP end the run as Stop does on a page, so that what was found is still printed;
// main then says "Stopped" and exits as the shell expects of that signal. A second one ends the program at
// once, for a run that does not wind down. Only async-signal-safe calls here.
extern "C" void OnStopSignal(int signal) {
    int none = 0;
    if (!g_end.signal.compare_exchange_strong(none, signal)) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    if (lp::CancelToken* cancel = g_cancel.load()) {
        cancel->Cancel();
    }
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The stop signals' handler for the length of one run.
class StopSignals final {
public:
    explicit StopSignals(lp::CancelToken& cancel) {
        g_cancel.store(&cancel);
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        // A signal handled on a thread in a read or write must not cut the report short.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (const int signal : kStopSignals) {
            sigaction(signal, &action, nullptr);
        }
    }
    ~StopSignals() {
        for (const int signal : kStopSignals) {
            std::signal(signal, SIG_DFL);
        }
        g_cancel.store(nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
};

constexpr const char* kCommonOptions =
    "Options of every tool:\n"
    "  --format text|json|csv   the report text (default), one JSON object, or the rows as CSV\n"
    "  -4, -6                   resolve a name to an IPv4 or an IPv6 address only\n"
    "  --time-limit SECONDS     end the whole run after SECONDS (also --timeout SECONDS where the tool\n"
    "                           has no --timeout of its own); default: the tool's, which TOOL --help\n"
    "                           names\n"
    "  --live                   print each row as it arrives, the summary at the end\n"
    "  --lf                     plain line feeds in place of the report's CR LF\n";

// What ends each tool's run when no --time-limit is given: a default limit of the whole run, or, where
// the tool's own settings bound it, what bounds it. Every run ends by itself: a script never waits for
// a Ctrl+C that nobody will press.
struct RunBound {
    const char* tool;
    int defaultLimit;   // seconds; 0: none, the run is bounded by what `bound` names
    const char* bound;  // null where the default limit is the bound
};

// The stream tools wait on a server that may never answer or trickle for ever; Service Scan and
// Throughput can be held by such a server too, reply after reply.
constexpr RunBound kRunBounds[] = {
    {"ping", 0,
     "--count requests, each --delay apart and awaited at most --timeout (--endless: until "
     "stopped)"},
    {"traceroute", 0, "--max-hops hops, each awaited at most --timeout"},
    {"nslookup", 0, "the query's own waits, and a zone transfer's own size and time limits"},
    {"whois", 60, nullptr},
    {"time", 60, nullptr},
    {"daytime", 60, nullptr},
    {"echo", 60, nullptr},
    {"emailverify", 60, nullptr},
    {"finger", 60, nullptr},
    {"namescan", 0, "the range, --parallel and the system resolver's own time-outs"},
    {"pingscan", 0, "the range, --parallel, --delay and --timeout"},
    {"portscan", 0, "the range, --ports, --parallel and --timeout (--timeout 0: no bound)"},
    {"servicescan", 3600, nullptr},
    {"chargen", 0, "--seconds"},
    {"qotd", 60, nullptr},
    {"throughput", 3600, nullptr},
    {"connections", 0, "one reading of the system's tables and a name lookup for each address"},
    {"netstat", 0, "one reading of the system's counters"},
    {"routes", 0, "one reading of the system's tables"},
    {"arpscan", 0,
     "the kernel's own wait for the neighbour's answer (8.5 s with its default settings, 30 s at most)"},
    {"netipinfo", 0, "one reading of the system's tables"},
};

const RunBound* BoundOf(const std::string& name) {
    for (const RunBound& bound : kRunBounds) {
        if (name == bound.tool) {
            return &bound;
        }
    }
    return nullptr;
}

// Text broken at spaces into lines of at most `width` characters, as the rest of the help is.
std::string Wrapped(const std::string& text, std::size_t width = 100) {
    std::string out;
    std::size_t lineStart = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::size_t wordEnd = space == std::string::npos ? text.size() : space;
        if (wordEnd - lineStart > width && at > lineStart) {
            out.back() = '\n';
            lineStart = out.size();
        }
        out.append(text, at, wordEnd - at);
        if (space != std::string::npos) {
            out += ' ';
        }
        at = wordEnd + 1;
    }
    return out;
}

// The lines of TOOL --help that say how long a run may take.
std::string BoundText(const std::string& name) {
    const RunBound* bound = BoundOf(name);
    if (bound == nullptr) {
        return {};
    }
    if (bound->defaultLimit > 0) {
        return "Whole run: at most " + std::to_string(bound->defaultLimit) +
               " s unless --time-limit SECONDS says otherwise.\n";
    }
    return Wrapped(std::string("Whole run: bounded by ") + bound->bound +
                   "; --time-limit SECONDS ends it sooner.") +
           "\n";
}

void PrintHelp(std::ostream& out) {
    out << "Usage: linkprober-cli TOOL [options] TARGET...\n"
           "       linkprober-cli TOOL --help\n"
           "       linkprober-cli --version\n\n"
           "Runs one Linkprober tool without a window and prints its report text.\n"
           "Exit status: 0 done, 1 the run failed (message on standard error), 2 bad input.\n"
           "Ctrl+C, SIGTERM or SIGHUP ends a run with what it found, \"Stopped\" on standard error and\n"
           "exit status 130, 143 or 129; a run its time limit ends names the limit and exits 1.\n\n"
        << kCommonOptions << "\nTools:\n";
    for (const lp::cli::Command* command : lp::cli::AllCommands()) {
        out << "  " << command->name
            << std::string(12 - std::min<std::size_t>(11, std::strlen(command->name)), ' ')
            << command->summary << "\n";
    }
}

// After "--" nothing is an option: `echo HOST -- -h` sends "-h".
bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") {
            return false;
        }
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

// The tools with a --timeout of their own (per reply), which keeps its meaning.
bool HasOwnTimeout(const std::string& name) {
    return name == "ping" || name == "pingscan" || name == "traceroute" || name == "portscan";
}

// Cancels the run when its time is up, as Stop does, so that what arrived is still printed.
class RunLimit final {
public:
    RunLimit(int seconds, lp::CancelToken& cancel, std::atomic<bool>& expired) : m_expired(expired) {
        if (seconds <= 0) {
            return;
        }
        m_thread = std::thread([this, seconds, &cancel] {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; })) {
                m_expired = true;
                cancel.Cancel();
            }
        });
    }
    ~RunLimit() {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    std::atomic<bool>& m_expired;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

}  // namespace

int main(int argc, char** argv) {
    // A lookup that Ctrl+C abandoned is ended when this goes, before main returns.
    const lp::LookupPool lookups;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        PrintHelp(args.empty() ? std::cerr : std::cout);
        return args.empty() ? lp::cli::kExitBadInput : lp::cli::kExitOk;
    }
    if (args[0] == "--version") {
        std::cout << "linkprober-cli " << LP_VERSION << "\n";
        return lp::cli::kExitOk;
    }
    for (const lp::cli::Command* command : lp::cli::AllCommands()) {
        if (args[0] != command->name) {
            continue;
        }
        args.erase(args.begin());
        if (AsksForHelp(args)) {
            std::cout << "Usage: linkprober-cli " << command->name << " " << command->usage << "\n"
                      << command->summary << "\n"
                      << BoundText(command->name) << "\n"
                      << kCommonOptions;
            return lp::cli::kExitOk;
        }
        lp::cli::Options options;
        std::string error;
        if (!lp::cli::TakeCommonOptions(args, HasOwnTimeout(command->name), options, error)) {
            std::cerr << error << "\n";
            return lp::cli::kExitBadInput;
        }
        if (options.timeLimitSeconds == 0) {
            const RunBound* bound = BoundOf(command->name);
            options.timeLimitSeconds = bound != nullptr ? bound->defaultLimit : 0;
        }
        lp::CancelToken cancel;
        const StopSignals signals(cancel);
        lp::cli::LineFeedBuffer plainOut(std::cout.rdbuf());
        lp::cli::LineFeedBuffer plainErr(std::cerr.rdbuf());
        std::ostream out(options.lf ? &plainOut : std::cout.rdbuf());
        std::ostream err(options.lf ? &plainErr : std::cerr.rdbuf());
        std::cout.flush();
        std::cerr.flush();
        lp::cli::Io io{out, err, options, &g_end};
        int status = 0;
        {
            // The limit ends with the run, so that a run done just in time is not called cut short.
            const RunLimit limit(options.timeLimitSeconds, cancel, g_end.timeLimit);
            status = command->run(args, io, cancel);
        }
        out.flush();
        // One place says why a run was ended from outside, whatever its tool printed.
        if (const std::string ended = lp::cli::EndedText(io); !ended.empty()) {
            err << ended << "\n";
            status = io.Stopped() ? lp::cli::kExitSignalBase + g_end.signal.load() : lp::cli::kExitRunFailed;
        }
        err.flush();
        return status;
    }
    std::cerr << "Unknown tool: " << args[0] << "\n\n";
    PrintHelp(std::cerr);
    return lp::cli::kExitBadInput;
}
