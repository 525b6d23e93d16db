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

}  // namespace lp::test
