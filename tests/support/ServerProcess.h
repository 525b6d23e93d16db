#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "support/Endpoint.h"

namespace lp::test {

struct ServerOptions {
    std::vector<std::string> argv;  // the server in the foreground, with its arguments
    std::string logFile;            // its standard output and error (appended)
    std::vector<Endpoint> ready;    // it is ready once its processes have bound all of these
    std::vector<std::string> env;   // extra NAME=VALUE entries
    std::string workDir;
    std::chrono::milliseconds startTimeout{10000};
    std::chrono::milliseconds stopGrace{2000};  // between SIGTERM and SIGKILL
};

// A server program run by a test. Start it from the thread that also ends it (the test's or the suite's),
// because the child is killed when the thread that started it exits.
class ServerProcess final {
public:
    ServerProcess() = default;
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the program and waits until it is ready. On failure nothing is left running and the
    // message holds the tail of the server's log: ASSERT_TRUE(server.Start(...)).
    testing::AssertionResult Start(ServerOptions options);
    // SIGTERM to the server's process group, SIGKILL after the grace time, and reaps it. Idempotent.
    void Stop();

    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // The last lines of the log, for failure messages.
    std::string LogTail(std::size_t lines = 30) const;

private:
    testing::AssertionResult WaitUntilReady();
    testing::AssertionResult Failure(const std::string& what);

    ServerOptions m_options;
    pid_t m_pid = -1;
};

}  // namespace lp::test
