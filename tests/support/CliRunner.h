#pragma once

#include <string>
#include <vector>

namespace lp::test {

struct CliRun {
    int exitCode = -1;  // -1: it could not run or the time ran out
    std::string out;
    std::string err;
};

// Runs the built linkprober-cli ($LP_BINARY_DIR/bin) with stdout and stderr apart: the report goes to
// one, the message to the other.
CliRun RunCli(const std::vector<std::string>& args, int timeoutMs = 20000);
// The same with standard error on a terminal, as a person at a terminal runs it (the pseudo-terminal of
// script(1)): err is every byte the terminal got, control sequences included; out is still apart.
CliRun RunCliOnTerminal(const std::vector<std::string>& args, int timeoutMs = 20000);

}  // namespace lp::test
