#include "support/ServerProcess.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "TestClient.h"
#include "support/TempDir.h"

namespace lp::test {
namespace {

// Loopback block of this test binary: 127.0.200.0/24 (tests/support/README.md).
constexpr const char* kAddress = "127.0.200.2";

// A process of the group `group` that still runs (orphaned zombies are init's to reap).
bool GroupHasMembers(pid_t group) {
    DIR* proc = ::opendir("/proc");
    bool found = false;
    while (const dirent* entry = ::readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text;
        std::getline(stat, text);
        const auto close = text.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(text.substr(close + 1));
        std::string state;
        long parent = 0, pgrp = 0;
        rest >> state >> parent >> pgrp;
        found = found || (pgrp == group && state != "Z");
    }
    ::closedir(proc);
    return found;
}

struct StopCase {
    const char* name;
    const char* script;
};

class ServerProcessStop : public testing::TestWithParam<StopCase> {};

TEST_P(ServerProcessStop, LeavesNoProcessOfItsGroup) {
    TempDir dir;
    ServerProcess server;
    ServerOptions options;
    options.argv = {"/bin/sh", "-c", GetParam().script};
    options.logFile = dir.File("log");
    options.stopGrace = std::chrono::milliseconds(200);
    ASSERT_TRUE(server.Start(options));
    const pid_t pid = server.Pid();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the shell start its children
    ASSERT_TRUE(GroupHasMembers(pid));

    server.Stop();

    EXPECT_FALSE(server.Running());
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_FALSE(GroupHasMembers(pid));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ServerProcessStop,
    testing::Values(StopCase{"Plain", "exec sleep 300"},
                    StopCase{"WithBackgroundChild", "sleep 300 & sleep 301 & wait"},
                    StopCase{"IgnoringSigterm", "trap '' TERM; sleep 300 & wait; sleep 300"}),
    [](const testing::TestParamInfo<StopCase>& param) { return std::string(param.param.name); });

TEST(ServerProcess, ProgramThatDiesBeforeReadyFailsWithItsLog) {
    TempDir dir;
    ServerProcess server;
    ServerOptions options;
    options.argv = {"/bin/sh", "-c", "echo 'cannot bind: address in use' >&2; exit 3"};
    options.logFile = dir.File("log");
    options.ready = {{kAddress, 4000, Transport::Tcp}};

    const testing::AssertionResult started = server.Start(options);

    ASSERT_FALSE(started);
    EXPECT_NE(std::string(started.message()).find("exit code 3"), std::string::npos) << started.message();
    EXPECT_NE(std::string(started.message()).find("cannot bind: address in use"), std::string::npos);
    EXPECT_FALSE(server.Running());
}

TEST(ServerProcess, MissingProgramFailsAtStart) {
    TempDir dir;
    ServerProcess server;
    ServerOptions options;
    options.argv = {"/nonexistent/server"};
    options.logFile = dir.File("log");
    const testing::AssertionResult started = server.Start(options);
    ASSERT_FALSE(started);
    EXPECT_NE(std::string(started.message()).find("No such file"), std::string::npos) << started.message();
}

// A listener that is not the server's own must not count as the server being ready.
TEST(ServerProcess, ListenerOfAnotherProcessDoesNotMakeItReady) {
    const int foreign = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(4001);
    ::inet_pton(AF_INET, kAddress, &sa.sin_addr);
    ASSERT_EQ(::bind(foreign, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0) << std::strerror(errno);
    ASSERT_EQ(::listen(foreign, 1), 0);

    TempDir dir;
    ServerProcess server;
    ServerOptions options;
    options.argv = {"sleep", "30"};
    options.logFile = dir.File("log");
    options.ready = {{kAddress, 4001, Transport::Tcp}};
    options.startTimeout = std::chrono::milliseconds(300);
    const testing::AssertionResult started = server.Start(options);
    ::close(foreign);

    ASSERT_FALSE(started);
    EXPECT_NE(std::string(started.message()).find("did not bind 127.0.200.2:4001/tcp"), std::string::npos)
        << started.message();
    EXPECT_FALSE(server.Running());
}

TEST(ServerProcess, ReadyOnlyOnceAllItsEndpointsAreBound) {
    TempDir dir;
    ServerProcess server;
    ServerOptions options;
    // UDP first, TCP only after a pause: a probe that looked at one table only would report ready early.
    options.argv = {"/usr/bin/python3", "-c",
                    "import socket, time\n"
                    "u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u.bind(('127.0.200.2', 4002))\n"
                    "time.sleep(0.3)\n"
                    "t = socket.socket(); t.bind(('127.0.200.2', 4002)); t.listen()\n"
                    "time.sleep(300)\n"};
    options.logFile = dir.File("log");
    options.ready = {{kAddress, 4002, Transport::Udp}, {kAddress, 4002, Transport::Tcp}};

    ASSERT_TRUE(server.Start(options));

    TestClient client;
    EXPECT_TRUE(client.Connect(kAddress, 4002)) << std::strerror(client.Error());
}

}  // namespace
}  // namespace lp::test
