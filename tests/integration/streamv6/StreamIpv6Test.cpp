// The stream and datagram tools over IPv6: xinetd's services bound to ::1, and to an address of a name
// whose only address is IPv6, reached by linkprober-cli (every tool) and the engines. The whole binary runs
// in the resolver sandbox: its own network namespace, so ::1 and its ports are the test's alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "support/Command.h"
#include "support/Environment.h"
#include "support/ResolverSandbox.h"
#include "support/ScriptedServer.h"
#include "support/XinetdServer.h"
#include "tools/daytime/engine/DaytimeEngine.h"
#include "tools/qotd/engine/QotdEngine.h"

namespace {

using lp::test::Step;
using lp::test::Transport;
using lp::test::XinetdService;

constexpr const char* kLoopback = "::1";
// Only inside the sandbox's namespace; the hosts file gives the name this address alone.
constexpr const char* kNamedAddress = "2001:db8::13";
constexpr const char* kSixOnly = "six.lp.test";
constexpr const char* kFingerd = "/usr/sbin/in.fingerd";

std::vector<XinetdService> Services() {
    return {
        XinetdService::Internal("daytime", Transport::Tcp, 13),
        XinetdService::Internal("daytime", Transport::Udp, 13),
        XinetdService::Internal("time", Transport::Tcp, 37),
        XinetdService::Internal("time", Transport::Udp, 37),
        XinetdService::Internal("echo", Transport::Tcp, 7),
        XinetdService::Internal("echo", Transport::Udp, 7),
        XinetdService::Internal("chargen", Transport::Tcp, 19),
        XinetdService::Program("qotd", 17, lp::test::QotdScript()),
        XinetdService::Program("finger", 79, kFingerd),
    };
}

class StreamIpv6 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!lp::test::IsRoot() || !lp::test::IsExecutable(lp::test::XinetdServer::kProgram) ||
            !lp::test::IsExecutable(kFingerd)) {
            return;
        }
        s_ready = lp::test::ResolverSandbox::Enter();
        if (!s_ready) {
            return;
        }
        const auto added = lp::test::RunCommand(
            {"ip", "addr", "add", std::string(kNamedAddress) + "/128", "dev", "lo", "nodad"});
        s_ready =
            added.Succeeded()
                ? lp::test::ResolverSandbox::SetHosts(std::string(kNamedAddress) + " " + kSixOnly + "\n")
                : testing::AssertionFailure() << added.Describe({"ip", "addr", "add"});
        for (const char* address : {kLoopback, kNamedAddress}) {
            auto& xinetd = s_xinetd.emplace_back(std::make_unique<lp::test::XinetdServer>(address));
            if (s_ready) {
                s_ready = xinetd->Start(Services());
            }
        }
    }
    static void TearDownTestSuite() { s_xinetd.clear(); }

    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
        LP_SKIP_UNLESS_INSTALLED(kFingerd);
        ASSERT_TRUE(s_ready);
    }

    static inline testing::AssertionResult s_ready = testing::AssertionFailure();
    static inline std::vector<std::unique_ptr<lp::test::XinetdServer>> s_xinetd;
};

// Each target form reaches the same services: the address, the address in brackets, and a name with only
// an IPv6 address.
const char* const kTargets[] = {kLoopback, "[::1]", kSixOnly};

TEST_F(StreamIpv6, EveryStreamToolReachesItsServerFromTheCommandLine) {
    const std::regex daytime("\\d{2} [A-Z]{3} \\d{4} \\d{2}:\\d{2}:\\d{2} [A-Z]+\r\n");
    for (const char* target : kTargets) {
        SCOPED_TRACE(target);
        const struct {
            std::vector<std::string> args;
            std::string expected;  // in standard output
        } cases[] = {
            {{"daytime", target}, "Daytime"},
            {{"daytime", "--udp", target}, "Daytime"},
            {{"time", "--protocol", "tcp", target}, "Time"},
            {{"time", "--protocol", "udp", target}, "Time"},
            {{"echo", target, "over six"}, "over six"},
            {{"echo", "--udp", target, "datagram six"}, "datagram six"},
            {{"chargen", "--seconds", "1", target}, "!\"#$%&'()*+,-./0123456789"},
            {{"qotd", target}, lp::test::Quotation().substr(0, 20)},
        };
        for (const auto& [args, expected] : cases) {
            SCOPED_TRACE(lp::test::JoinArgs(args));
            const lp::test::CliRun cli = lp::test::RunCli(args);
            EXPECT_EQ(cli.exitCode, 0) << cli.err;
            EXPECT_NE(cli.out.find(expected), std::string::npos) << cli.out;
            if (args[0] == "daytime") {
                EXPECT_TRUE(std::regex_search(cli.out, daytime)) << cli.out;
            }
        }
    }
}

TEST_F(StreamIpv6, FingerAndWhoisReachIpv6Servers) {
    for (const std::string field : {"root@::1", "root@[::1]", "root@six.lp.test"}) {
        const lp::test::CliRun cli = lp::test::RunCli({"finger", field});
        EXPECT_EQ(cli.exitCode, 0) << field << ": " << cli.err;
        EXPECT_NE(cli.out.find("Login: root"), std::string::npos) << cli.out;
    }
    lp::test::ScriptedServer whois(kLoopback,
                                   {{Step::ExpectLine(), Step::Send("Domain Name: EXAMPLE.COM\r\n")}}, 43);
    ASSERT_TRUE(whois.Start());
    for (const char* server : {"::1", "[::1]"}) {
        const lp::test::CliRun cli = lp::test::RunCli({"whois", "--server", server, "example.com"});
        EXPECT_EQ(cli.exitCode, 0) << cli.err;
        EXPECT_NE(cli.out.find("Domain Name: EXAMPLE.COM"), std::string::npos) << cli.out;
    }
    EXPECT_EQ(whois.Received(0), "example.com\r\n");
}

// -4 and -6: a name with only an IPv6 address has nothing over IPv4; an address of the other family is
// refused as it stands, -6 reaches the IPv6 server.
TEST_F(StreamIpv6, FamilyOptionsChooseTheAddress) {
    const lp::test::CliRun six = lp::test::RunCli({"qotd", "-6", kSixOnly});
    EXPECT_EQ(six.exitCode, 0) << six.err;
    const lp::test::CliRun four = lp::test::RunCli({"qotd", "-4", kSixOnly});
    EXPECT_EQ(four.exitCode, 1);
    EXPECT_NE(four.err.find(std::string("Unable to connect to: ") + kSixOnly), std::string::npos) << four.err;
    const lp::test::CliRun literal = lp::test::RunCli({"daytime", "-4", kLoopback});
    EXPECT_NE(literal.exitCode, 0);
    EXPECT_EQ(literal.out, "");
}

// The engines take the family from their options: the page's "Prefer IPv6" and the command line's -6.
TEST_F(StreamIpv6, EnginesConnectByTheirFamilyPreference) {
    lp::CancelToken cancel;
    const lp::qotd::Result quote = lp::qotd::FetchQuote(
        {.target = lp::Target::From(kSixOnly), .family = lp::FamilyPreference::PreferV6}, cancel);
    ASSERT_TRUE(quote.connected) << quote.failure;
    EXPECT_EQ(quote.text, lp::test::Quotation());
    const lp::daytime::Result nothing = lp::daytime::AskDaytime(
        {.target = lp::Target::From(kSixOnly), .family = lp::FamilyPreference::V4Only}, cancel);
    EXPECT_EQ(nothing.outcome, lp::daytime::Outcome::NotConnected);
}

}  // namespace
