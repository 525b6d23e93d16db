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

lp::CancelToken* g_cancel = nullptr;

// Ctrl+C ends the run as Stop does on a page, so the report of what was found is still printed.
extern "C" void OnInterrupt(int) {
    if (g_cancel != nullptr) {
        g_cancel->Cancel();
    }
}

constexpr const char* kCommonOptions =
    "Options of every tool:\n"
    "  --format text|json|csv   the report text (default), one JSON object, or the rows as CSV\n"
    "  -4, -6                   resolve a name to an IPv4 or an IPv6 address only\n"
    "  --time-limit SECONDS     end the whole run after SECONDS (also --timeout SECONDS where the tool\n"
    "                           has no --timeout of its own); default: none, 60 for the stream tools\n"
    "  --live                   print each row as it arrives, the summary at the end\n"
    "  --lf                     plain line feeds in place of the report's CR LF\n";

void PrintHelp(std::ostream& out) {
    out << "Usage: linkprober-cli TOOL [options] TARGET...\n"
           "       linkprober-cli TOOL --help\n"
           "       linkprober-cli --version\n\n"
           "Runs one Linkprober tool without a window and prints its report text.\n"
           "Exit status: 0 done, 1 the run failed (message on standard error), 2 bad input.\n\n"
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

// The stream tools wait on a server that may never answer or trickle for ever: without a limit a script
// would wait until someone pressed Ctrl+C. The ICMP, DNS and local tools end by themselves.
int DefaultTimeLimit(const std::string& name) {
    static const char* const streamTools[] = {"whois", "finger", "qotd",       "daytime",
                                              "time",  "echo",   "emailverify"};
    return std::any_of(std::begin(streamTools), std::end(streamTools),
                       [&](const char* tool) { return name == tool; })
               ? 60
               : 0;
}

// Cancels the run when its time is up, as Stop does, so that what arrived is still printed.
class RunLimit final {
public:
    RunLimit(int seconds, lp::CancelToken& cancel) {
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
    const std::atomic<bool>* Expired() const { return &m_expired; }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_expired{false};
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
                      << command->summary << "\n\n"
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
            options.timeLimitSeconds = DefaultTimeLimit(command->name);
        }
        lp::CancelToken cancel;
        g_cancel = &cancel;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        lp::cli::LineFeedBuffer plainOut(std::cout.rdbuf());
        lp::cli::LineFeedBuffer plainErr(std::cerr.rdbuf());
        std::ostream out(options.lf ? &plainOut : std::cout.rdbuf());
        std::ostream err(options.lf ? &plainErr : std::cerr.rdbuf());
        std::cout.flush();
        std::cerr.flush();
        int status = 0;
        {
            const RunLimit limit(options.timeLimitSeconds, cancel);
            lp::cli::Io io{out, err, options, limit.Expired()};
            status = command->run(args, io, cancel);
            out.flush();
            err.flush();
        }
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        g_cancel = nullptr;
        return status;
    }
    std::cerr << "Unknown tool: " << args[0] << "\n\n";
    PrintHelp(std::cerr);
    return lp::cli::kExitBadInput;
}
