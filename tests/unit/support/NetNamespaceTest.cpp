#include "support/NetNamespace.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "TestClient.h"
#include "support/Command.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace lp::test {
namespace {

class NetNamespaceTest : public testing::Test {
protected:
    void SetUp() override { LP_SKIP_UNLESS_ROOT(); }
};

TEST_F(NetNamespaceTest, IsSetUpForIcmpTestsAndGoneAfterwards) {
    std::string name;
    {
        NetNamespace ns("host");
        ASSERT_TRUE(ns.Create());
        name = ns.Name();
        EXPECT_TRUE(ns.Exists());
        EXPECT_NE(name.find(std::to_string(::getpid())), std::string::npos);

        const CommandResult lo = ns.RunIn({"ip", "-o", "link", "show", "lo"});
        EXPECT_NE(lo.output.find("UP"), std::string::npos) << lo.output;
        const CommandResult ping = ns.RunIn({"sysctl", "-n", "net.ipv4.ping_group_range"});
        EXPECT_EQ(ping.output, "0\t2147483647\n");
        const CommandResult limit = ns.RunIn({"sysctl", "-n", "net.ipv4.icmp_ratelimit"});
        EXPECT_EQ(limit.output, "0\n");
        const CommandResult mask = ns.RunIn({"sysctl", "-n", "net.ipv4.icmp_ratemask"});
        EXPECT_EQ(mask.output, "0\n");
    }
    EXPECT_FALSE(RunCommand({"ip", "netns", "list"}).output.find(name) != std::string::npos) << name;
}

TEST_F(NetNamespaceTest, CountsTheEchoRequestsSentFromIt) {
    LP_SKIP_UNLESS_INSTALLED("/usr/bin/ping");
    NetNamespace ns("pinger");
    ASSERT_TRUE(ns.Create());
    const std::uint64_t before = EchoRequestsSent(ns);
    ASSERT_TRUE(ns.Run({"ping", "-n", "-q", "-c", "2", "-i", "0.01", "127.0.0.1"}));
    EXPECT_EQ(EchoRequestsSent(ns), before + 2);
    EXPECT_EQ(EchoRequestsSent(ns), before + 2) << "counting sends nothing";
}

// The topology of the trace route and ICMP tests: client 192.0.2.2 - router - far host 198.51.100.2.
TEST_F(NetNamespaceTest, RoutesThroughARouterToAServerInAFarNamespace) {
    NetNamespace client("client"), router("router"), far("far");
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(router.Create());
    ASSERT_TRUE(far.Create());
    ASSERT_TRUE(ConnectVeth(client, "eth0", router, "eth0"));
    ASSERT_TRUE(ConnectVeth(router, "eth1", far, "eth0"));
    ASSERT_TRUE(client.AddAddress("eth0", "192.0.2.2/24"));
    ASSERT_TRUE(router.AddAddress("eth0", "192.0.2.1/24"));
    ASSERT_TRUE(router.AddAddress("eth1", "198.51.100.1/24"));
    ASSERT_TRUE(far.AddAddress("eth0", "198.51.100.2/24"));
    ASSERT_TRUE(client.AddRoute("default", "192.0.2.1"));
    ASSERT_TRUE(far.AddRoute("default", "198.51.100.1"));
    ASSERT_TRUE(router.EnableForwarding());

    std::unique_ptr<ScriptedServer> server;
    {
        NetNamespaceScope inFar(far);
        ASSERT_TRUE(inFar.Entered());
        server = std::make_unique<ScriptedServer>("198.51.100.2", std::vector<Script>{{Step::Send("far\n")}});
        ASSERT_TRUE(server->Start());
    }
    NetNamespaceScope inClient(client);
    ASSERT_TRUE(inClient.Entered());
    TestClient tcp;
    ASSERT_TRUE(tcp.Connect("198.51.100.2", server->Port())) << std::strerror(tcp.Error());
    EXPECT_EQ(tcp.Read(), "far\n");
}

// Readiness is read from the server's own namespace: its 127.0.0.1 is not the test's.
TEST_F(NetNamespaceTest, ServerStartedInsideIsReadyAndReachableThere) {
    NetNamespace ns("server");
    ASSERT_TRUE(ns.Create());
    TempDir dir;
    ServerProcess server;
    ServerOptions options;
    options.argv = ns.Command({"/usr/bin/python3", "-c",
                               "import socket, time\n"
                               "t = socket.socket(); t.bind(('127.0.0.1', 4003)); t.listen()\n"
                               "c, _ = t.accept(); c.sendall(b'inside\\n'); c.close()\n"
                               "time.sleep(300)\n"});
    options.logFile = dir.File("log");
    options.ready = {{"127.0.0.1", 4003, Transport::Tcp}};
    ASSERT_TRUE(server.Start(options));

    NetNamespaceScope inside(ns);
    ASSERT_TRUE(inside.Entered());
    TestClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", 4003)) << std::strerror(client.Error());
    EXPECT_EQ(client.Read(), "inside\n");
}

TEST_F(NetNamespaceTest, CreateRemovesNamespacesOfProcessesThatAreGone) {
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = "lp" + std::to_string(gone) + "-0-crashed";
    ASSERT_TRUE(RunCommand({"ip", "netns", "add", stale}).Succeeded());

    NetNamespace ns("fresh");
    ASSERT_TRUE(ns.Create());

    const std::string list = RunCommand({"ip", "netns", "list"}).output;
    EXPECT_EQ(list.find(stale), std::string::npos) << list;
    EXPECT_NE(list.find(ns.Name()), std::string::npos) << list;
    RunCommand({"ip", "netns", "delete", stale});
}

}  // namespace
}  // namespace lp::test
