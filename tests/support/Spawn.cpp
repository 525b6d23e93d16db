#include "support/Spawn.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "support/ProcessGroup.h"

extern char** environ;

namespace lp::test {
namespace {

std::string ResolveProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    // Servers live in sbin, which a non-root PATH often lacks.
    const char* path = std::getenv("PATH");
    std::string dirs =
        std::string(path != nullptr ? path : "/usr/bin:/bin") + ":/usr/local/sbin:/usr/sbin:/sbin";
    std::istringstream in(dirs);
    for (std::string dir; std::getline(in, dir, ':');) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> merged;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& x : extra) {
            replaced = replaced || x.compare(0, name.size(), name) == 0;
        }
        if (!replaced) {
            merged.push_back(entry);
        }
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

// Runs in the forked child: only async-signal-safe calls until execve.
[[noreturn]] void ExecChild(pid_t parent, int nullFd, int outputFd, int errorPipe, const char* workDir,
                            const char* path, char* const* argv, char* const* envp) {
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        ::_exit(127);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) {
        ::sigaction(s, &dfl, nullptr);
    }
    ::dup2(nullFd, 0);
    ::dup2(outputFd, 1);
    ::dup2(outputFd, 2);
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    if (*workDir != '\0' && ::chdir(workDir) != 0) {
        const int e = errno;
        [[maybe_unused]] ssize_t n = ::write(errorPipe, &e, sizeof e);
        ::_exit(127);
    }
    ::execve(path, argv, envp);
    const int e = errno;
    [[maybe_unused]] ssize_t n = ::write(errorPipe, &e, sizeof e);
    ::_exit(127);
}

}  // namespace

SpawnResult Spawn(const SpawnOptions& options) {
    if (options.argv.empty()) {
        return {-1, "no program given"};
    }
    const std::string path = ResolveProgram(options.argv[0]);
    if (path.empty()) {
        return {-1, options.argv[0] + ": not found"};
    }
    std::vector<std::string> argvStrings = options.argv;
    std::vector<std::string> envStrings = MergedEnvironment(options.env);
    std::vector<char*> argv = Pointers(argvStrings);
    std::vector<char*> envp = Pointers(envStrings);

    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int errorPipe[2];
    if (nullFd < 0 || ::pipe2(errorPipe, O_CLOEXEC) != 0) {
        if (nullFd >= 0) {
            ::close(nullFd);
        }
        return {-1, std::string("pipe: ") + std::strerror(errno)};
    }
    const int outputFd = options.outputFd >= 0 ? options.outputFd : nullFd;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ExecChild(parent, nullFd, outputFd, errorPipe[1], options.workDir.c_str(), path.c_str(), argv.data(),
                  envp.data());
    }
    const int forkErrno = errno;
    ::close(errorPipe[1]);
    ::close(nullFd);
    if (pid < 0) {
        ::close(errorPipe[0]);
        return {-1, std::string("fork: ") + std::strerror(forkErrno)};
    }
    int childErrno = 0;
    ssize_t n;
    do {
        n = ::read(errorPipe[0], &childErrno, sizeof childErrno);
    } while (n < 0 && errno == EINTR);
    ::close(errorPipe[0]);
    if (n > 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {-1, path + ": " + std::strerror(childErrno)};
    }
    return {pid, {}};
}

void SignalGroup(pid_t pid, int signal) {
    if (pid > 0) {
        ::kill(-pid, signal);
    }
}

bool HasExited(pid_t pid, int& status) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != pid) {
        return false;
    }
    status = info.si_code == CLD_EXITED ? (info.si_status & 0xff) << 8 : info.si_status & 0x7f;
    return true;
}

int ReapWithin(pid_t pid, int waitMs) {
    if (pid <= 0) {
        return 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int status = 0;
    while (!HasExited(pid, status) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The zombie leader still holds the group id here, so no unrelated process can be hit.
    SignalGroup(pid, SIGKILL);
    // Orphans of the group are reaped by init, so wait only until none of them runs any more.
    const auto killDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!GroupMembers(pid).empty() && std::chrono::steady_clock::now() < killDeadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

int TerminateAndReap(pid_t pid, int graceMs) {
    SignalGroup(pid, SIGTERM);
    return ReapWithin(pid, graceMs);
}

std::string DescribeStatus(int status) {
    if (WIFEXITED(status)) {
        return "exit code " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return std::string("signal ") + std::to_string(WTERMSIG(status)) + " (" +
               ::strsignal(WTERMSIG(status)) + ")";
    }
    return "status " + std::to_string(status);
}

}  // namespace lp::test
