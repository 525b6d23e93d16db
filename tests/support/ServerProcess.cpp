#include "support/ServerProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <thread>
#include <utility>

#include "support/Command.h"
#include "support/ListenerProbe.h"
#include "support/Spawn.h"

namespace lp::test {

testing::AssertionResult ServerProcess::Start(ServerOptions options) {
    Stop();
    m_options = std::move(options);
    const int log = ::open(m_options.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) {
        return testing::AssertionFailure() << "cannot open the log " << m_options.logFile;
    }
    const SpawnResult spawned = Spawn({m_options.argv, m_options.env, m_options.workDir, log});
    ::close(log);
    if (spawned.pid < 0) {
        return testing::AssertionFailure()
               << "cannot start `" << JoinArgs(m_options.argv) << "`: " << spawned.error;
    }
    m_pid = spawned.pid;
    return WaitUntilReady();
}

testing::AssertionResult ServerProcess::WaitUntilReady() {
    const auto deadline = std::chrono::steady_clock::now() + m_options.startTimeout;
    for (;;) {
        int status = 0;
        if (HasExited(m_pid, status)) {
            return Failure("exited (" + DescribeStatus(status) + ") before it was ready");
        }
        bool all = true;
        for (const auto& endpoint : m_options.ready) {
            all = all && IsBoundByGroup(m_pid, endpoint);
        }
        if (all) {
            return testing::AssertionSuccess();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            std::string endpoints;
            for (const auto& endpoint : m_options.ready) {
                endpoints += " " + endpoint.ToString();
            }
            return Failure("did not bind" + endpoints + " in time");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

testing::AssertionResult ServerProcess::Failure(const std::string& what) {
    Stop();
    return testing::AssertionFailure() << "`" << JoinArgs(m_options.argv) << "` " << what << "; its log "
                                       << m_options.logFile << " ends:\n"
                                       << LogTail();
}

void ServerProcess::Stop() {
    if (m_pid > 0) {
        TerminateAndReap(m_pid, static_cast<int>(m_options.stopGrace.count()));
        m_pid = -1;
    }
}

std::string ServerProcess::LogTail(std::size_t lines) const {
    std::ifstream in(m_options.logFile);
    std::deque<std::string> tail;
    for (std::string line; std::getline(in, line);) {
        tail.push_back(line);
        if (tail.size() > lines) {
            tail.pop_front();
        }
    }
    std::string text;
    for (const auto& line : tail) {
        text += line + "\n";
    }
    return text.empty() ? "(empty)\n" : text;
}

}  // namespace lp::test
