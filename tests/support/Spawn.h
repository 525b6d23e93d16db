#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lp::test {

struct SpawnOptions {
    std::vector<std::string> argv;  // argv[0]: a path, or a name looked up in PATH and the sbin folders
    std::vector<std::string> env;  // NAME=VALUE entries added to (or replacing in) this process's environment
    std::string workDir;           // empty: this process's
    int outputFd = -1;             // becomes standard output and error of the child
};

struct SpawnResult {
    pid_t pid = -1;     // > 0 on success
    std::string error;  // why it failed (lookup, fork or exec)
};

// Starts a child in a session and process group of its own, so that it and everything it starts can be
// signalled together, and that dies with this process even when a crash skips every destructor.
// Standard input is /dev/null; no other descriptor of this process is passed on.
SpawnResult Spawn(const SpawnOptions& options);

// Sends a signal to the child's whole process group.
void SignalGroup(pid_t pid, int signal);

// Waits up to waitMs for a child started by Spawn to exit by itself, then kills what is left of its group
// and reaps it. Returns the wait status.
int ReapWithin(pid_t pid, int waitMs);
// The same after SIGTERM to the group: how a server is stopped.
int TerminateAndReap(pid_t pid, int graceMs);

// True when the child has exited; its zombie is kept (waitid WNOWAIT) so that its pid and group stay
// reserved until TerminateAndReap, and the status is stored.
bool HasExited(pid_t pid, int& status);

// A readable description of a wait status ("exit code 1", "signal 9").
std::string DescribeStatus(int status);

}  // namespace lp::test
