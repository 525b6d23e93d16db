#include "support/CliRunner.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/Command.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

namespace lp::test {
namespace {

std::string CliPath() {
    const char* binaryDir = std::getenv("LP_BINARY_DIR");
    return std::string(binaryDir != nullptr ? binaryDir : ".") + "/bin/linkprober-cli";
}

// One word for sh -c: in single quotes, each quote inside closed, escaped and opened again.
std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string RedirectedCommand(const std::vector<std::string>& args, const std::string& out,
                              const std::string& err) {
    std::string command = "exec " + Quoted(CliPath());
    for (const std::string& arg : args) {
        command += " " + Quoted(arg);
    }
    return command + " >" + Quoted(out) + " 2>" + Quoted(err);
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, int timeoutMs) {
    TempDir dir;
    std::string command = "exec \"$0\"";
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Braces: the shell reads "$10" as "$1" and a 0.
        command += " \"${" + std::to_string(i + 1) + "}\"";
    }
    command += " 2>" + dir.File("stderr");
    std::vector<std::string> argv{"/bin/sh", "-c", command, CliPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    const CommandResult result = RunCommand(argv, timeoutMs);
    return {result.ran ? result.exitCode : -1, result.output, dir.Read("stderr")};
}

CliRun RunCliOnTerminal(const std::vector<std::string>& args, int timeoutMs) {
    TempDir dir;
    std::string command = "exec " + Quoted(CliPath());
    for (const std::string& arg : args) {
        command += " " + Quoted(arg);
    }
    command += " >" + Quoted(dir.File("stdout")) + " </dev/null";
    // -e: script's exit status is the command's; -q: nothing of its own on the terminal.
    const CommandResult result = RunCommand({"script", "-qefc", command, "/dev/null"}, timeoutMs);
    return {result.ran ? result.exitCode : -1, dir.Read("stdout"), result.output};
}

CliProcess::CliProcess(const std::vector<std::string>& args) {
    if (!m_dir.Ok()) {
        m_error = "no temporary folder";
        return;
    }
    // The shell gives way to the program (exec), so the process signalled is linkprober-cli itself.
    SpawnOptions options;
    options.argv = {"/bin/sh", "-c", RedirectedCommand(args, m_dir.File("stdout"), m_dir.File("stderr"))};
    const SpawnResult spawned = Spawn(options);
    m_pid = spawned.pid;
    m_error = spawned.error;
}

CliProcess::~CliProcess() {
    if (m_pid > 0) {
        ReapWithin(m_pid, 0);
    }
}

std::string CliProcess::OutSoFar() const {
    return m_dir.Read("stdout");
}

void CliProcess::Signal(int signal) const {
    if (m_pid > 0) {
        ::kill(m_pid, signal);
    }
}

CliRun CliProcess::Wait(std::chrono::milliseconds timeout) {
    if (m_pid <= 0) {
        return {-1, "", m_error};
    }
    const int status = ReapWithin(m_pid, static_cast<int>(timeout.count()));
    m_pid = -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, m_dir.Read("stdout"), m_dir.Read("stderr")};
}

}  // namespace lp::test
