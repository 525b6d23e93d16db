#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/TempDir.h"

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

// linkprober-cli started in the background, its stdout and stderr in files apart, for a test that acts on
// it mid-run (a signal, as a shell's Ctrl+C sends one) and then collects the run. Killed, if still
// running, when the object goes.
class CliProcess final {
public:
    explicit CliProcess(const std::vector<std::string>& args);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // Empty when it runs; otherwise why it could not start.
    const std::string& StartError() const { return m_error; }
    // What it has written to standard output so far.
    std::string OutSoFar() const;
    // Sends the signal to the program alone.
    void Signal(int signal) const;
    // Waits for the end of the run; exitCode -1 when it did not exit by itself within the time.
    CliRun Wait(std::chrono::milliseconds timeout);

private:
    TempDir m_dir;
    pid_t m_pid = -1;
    std::string m_error;
};

}  // namespace lp::test
