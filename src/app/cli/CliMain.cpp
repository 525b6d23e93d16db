#include <algorithm>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/Commands.h"
#include "core/LookupPool.h"

namespace {

lp::CancelToken* g_cancel = nullptr;

// Ctrl+C ends the run as Stop does on a page, so the report of what was found is still printed.
extern "C" void OnInterrupt(int) {
    if (g_cancel != nullptr) {
        g_cancel->Cancel();
    }
}

void PrintHelp(std::ostream& out) {
    out << "Usage: linkprober-cli TOOL [options] TARGET...\n"
           "       linkprober-cli TOOL --help\n\n"
           "Runs one Linkprober tool without a window and prints its report text.\n"
           "Exit status: 0 done, 1 the run failed (message on standard error), 2 bad input.\n\nTools:\n";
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

}  // namespace

int main(int argc, char** argv) {
    // A lookup that Ctrl+C abandoned is ended when this goes, before main returns.
    const lp::LookupPool lookups;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        PrintHelp(args.empty() ? std::cerr : std::cout);
        return args.empty() ? lp::cli::kExitBadInput : lp::cli::kExitOk;
    }
    for (const lp::cli::Command* command : lp::cli::AllCommands()) {
        if (args[0] != command->name) {
            continue;
        }
        args.erase(args.begin());
        if (AsksForHelp(args)) {
            std::cout << "Usage: linkprober-cli " << command->name << " " << command->usage << "\n"
                      << command->summary << "\n";
            return lp::cli::kExitOk;
        }
        lp::CancelToken cancel;
        g_cancel = &cancel;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        lp::cli::Io io{std::cout, std::cerr};
        const int status = command->run(args, io, cancel);
        std::cout.flush();
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        g_cancel = nullptr;
        return status;
    }
    std::cerr << "Unknown tool: " << args[0] << "\n\n";
    PrintHelp(std::cerr);
    return lp::cli::kExitBadInput;
}
