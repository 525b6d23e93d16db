#include "support/CliRunner.h"

#include <cstdlib>

#include "support/Command.h"
#include "support/TempDir.h"

namespace lp::test {

CliRun RunCli(const std::vector<std::string>& args, int timeoutMs) {
    TempDir dir;
    std::string command = "exec \"$0\"";
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Braces: the shell reads "$10" as "$1" and a 0.
        command += " \"${" + std::to_string(i + 1) + "}\"";
    }
    command += " 2>" + dir.File("stderr");
    const char* binaryDir = std::getenv("LP_BINARY_DIR");
    std::vector<std::string> argv{
        "/bin/sh", "-c", command,
        std::string(binaryDir != nullptr ? binaryDir : ".") + "/bin/linkprober-cli"};
    argv.insert(argv.end(), args.begin(), args.end());
    const CommandResult result = RunCommand(argv, timeoutMs);
    return {result.ran ? result.exitCode : -1, result.output, dir.Read("stderr")};
}

}  // namespace lp::test
