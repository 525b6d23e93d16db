#include "support/CliRunner.h"

#include <cstdlib>

#include "support/Command.h"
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

}  // namespace lp::test
