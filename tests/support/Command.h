#pragma once

#include <string>
#include <vector>

namespace lp::test {

struct CommandResult {
    bool ran = false;  // false: the program could not be started, or the time ran out
    int exitCode = -1;
    std::string output;  // standard output and error together

    bool Succeeded() const { return ran && exitCode == 0; }
    // The command line and what it said, for a failure message.
    std::string Describe(const std::vector<std::string>& argv) const;
};

// Runs a program to its end and collects what it prints; it is killed after timeoutMs.
CommandResult RunCommand(const std::vector<std::string>& argv, int timeoutMs = 30000);

std::string JoinArgs(const std::vector<std::string>& argv);

}  // namespace lp::test
