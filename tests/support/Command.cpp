#include "support/Command.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "support/Spawn.h"

namespace lp::test {
namespace {

using Clock = std::chrono::steady_clock;

// Reads until the child closes its end; false when the deadline passed first.
bool ReadAll(int fd, Clock::time_point deadline, std::string& out) {
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            return true;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return false;
        }
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }
}

}  // namespace

std::string JoinArgs(const std::vector<std::string>& argv) {
    std::string line;
    for (const auto& a : argv) {
        line += (line.empty() ? "" : " ") + a;
    }
    return line;
}

std::string CommandResult::Describe(const std::vector<std::string>& argv) const {
    std::string text = "`" + JoinArgs(argv) + "` ";
    text += ran ? "ended with exit code " + std::to_string(exitCode) : std::string("did not run to its end");
    return output.empty() ? text : text + ":\n" + output;
}

CommandResult RunCommand(const std::vector<std::string>& argv, int timeoutMs) {
    CommandResult result;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.output = "pipe failed";
        return result;
    }
    const SpawnResult spawned = Spawn({argv, {}, {}, pipeFds[1]});
    ::close(pipeFds[1]);
    if (spawned.pid < 0) {
        ::close(pipeFds[0]);
        result.output = spawned.error;
        return result;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const bool finished = ReadAll(pipeFds[0], deadline, result.output);
    ::close(pipeFds[0]);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const int status = finished ? ReapWithin(spawned.pid, static_cast<int>(std::max<long>(left, 0)))
                                : TerminateAndReap(spawned.pid, 0);
    result.ran = finished && WIFEXITED(status);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace lp::test
