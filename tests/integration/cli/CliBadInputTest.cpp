// Bad input on the command line of every tool that takes a host: the run exits 2 with the field's warning
// before anything is sent, whatever the host text would have made a lookup or a connect do.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CliServers.h"
#include "SandboxedNsd.h"
#include "support/CliRunner.h"
#include "support/Environment.h"

namespace lp::test {
namespace {

constexpr const char* kAddressInvalid = "Internet Address is Invalid.";
constexpr const char* kServerInvalid = "DNS Server Address is invalid.";
constexpr const char* kNoIpv6 = "This tool cannot use an IPv6 address.";

// Every packet any tool sends in the sandbox leaves through its loopback: a lookup, a connect, an echo
// request, to any address or name. Unchanged counters mean nothing was sent.
std::uint64_t LoopbackPacketsSent() {
    std::ifstream dev("/proc/thread-self/net/dev");
    std::string line;
    while (std::getline(dev, line)) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        if (name != "lo:") {
            continue;
        }
        std::uint64_t value = 0;
        std::uint64_t sent = 0;
        for (int i = 0; i < 10 && fields >> value; ++i) {
            sent = value;  // the 10th figure: packets sent
        }
        return sent;
    }
    return 0;
}

enum Takes : unsigned { kNothingElse = 0, kIpv6 = 1, kPort = 2 };

struct HostField {
    const char* what;
    std::vector<std::string> args;  // HOST stands for the host text
    const char* message;
    unsigned takes = kNothingElse;  // what is no bad input for this field
    const char* v6Message = kNoIpv6;
};

// The host fields of the 21 tools; Active Connections, Network Statistics, Route Table and NetIP
// Information take none.
const std::vector<HostField>& HostFields() {
    static const std::vector<HostField> fields{
        {"ping", {"ping", "--count", "1", "HOST"}, kAddressInvalid, kIpv6},
        {"traceroute", {"traceroute", "HOST"}, kAddressInvalid, kIpv6},
        // A reverse lookup of an IPv6 address is an ordinary query.
        {"nslookup", {"nslookup", "--type", "A", "--server", "127.0.53.1", "HOST"}, kAddressInvalid, kIpv6},
        {"nslookup server",
         {"nslookup", "--type", "A", "--server", "HOST", "lp.test"},
         kServerInvalid,
         kIpv6},
        {"whois server", {"whois", "--server", "HOST", "example.test"}, kAddressInvalid, kIpv6},
        {"time", {"time", "--protocol", "tcp", "HOST"}, kAddressInvalid, kIpv6},
        {"daytime", {"daytime", "HOST"}, kAddressInvalid, kIpv6},
        {"echo", {"echo", "HOST", "hello"}, kAddressInvalid, kIpv6},
        // An address literal in a mail address stands in brackets (RFC 5321 4.1.3).
        {"emailverify",
         {"emailverify", "--server", "127.0.53.1", "ann@HOST"},
         "Email address is invalid",
         kNothingElse,
         "Email address is invalid"},
        {"emailverify server", {"emailverify", "--server", "HOST", "ann@lp.test"}, kServerInvalid, kIpv6},
        {"finger", {"finger", "jo@HOST"}, kAddressInvalid, kIpv6},
        // The sweeps take a range of IPv6 addresses too.
        {"namescan", {"namescan", "HOST", "127.0.142.9"}, kAddressInvalid, kIpv6},
        {"pingscan", {"pingscan", "HOST"}, kAddressInvalid, kIpv6},
        {"portscan", {"portscan", "--ports", "7-7", "HOST"}, kAddressInvalid, kIpv6},
        {"servicescan", {"servicescan", "HOST"}, kAddressInvalid, kIpv6},
        {"chargen", {"chargen", "--seconds", "1", "HOST"}, kAddressInvalid, kIpv6},
        {"qotd", {"qotd", "HOST"}, kAddressInvalid, kIpv6},
        // A URL may name a port, and libcurl speaks IPv6.
        {"throughput",
         {"throughput", "http://HOST/"},
         "URL is invalid. Only http: and ftp: are supported",
         kIpv6 | kPort},
        {"arpscan", {"arpscan", "HOST"}, kAddressInvalid, kIpv6},
    };
    return fields;
}

struct BadHost {
    const char* what;
    std::string text;
    Takes forgivenBy;  // the fields that take this form are not asked
};

std::vector<BadHost> BadHosts() {
    std::string huge;
    while (huge.size() < 100 * 1024) {
        huge += "abcdefgh.";  // short labels: only the length of the whole name is wrong
    }
    return {
        {"an IPv6 literal", "::1", kIpv6},
        {"host:port", "127.0.142.1:7", kPort},
        {"a name of 100 kB", huge + "test", kNothingElse},
        {"a label of 64 characters", std::string(64, 'l') + ".lp.test", kNothingElse},
        {"an empty label", "a..b", kNothingElse},
    };
}

std::vector<std::string> WithHost(const HostField& field, const BadHost& host) {
    std::vector<std::string> args;
    for (std::string arg : field.args) {
        const auto at = arg.find("HOST");
        if (at != std::string::npos) {
            arg.replace(at, 4, host.text);
        }
        args.push_back(arg);
    }
    return args;
}

class CliBadInput : public testing::Test {
protected:
    void SetUp() override { LP_CLI_SERVERS_READY(); }
};

TEST_F(CliBadInput, EveryHostFieldRefusesBadHostsBeforeSendingAnything) {
    for (const HostField& field : HostFields()) {
        for (const BadHost& host : BadHosts()) {
            if (field.takes & host.forgivenBy) {
                continue;
            }
            SCOPED_TRACE(std::string(field.what) + ", " + host.what);
            const std::uint64_t before = LoopbackPacketsSent();
            const CliRun run = RunCli(WithHost(field, host));
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.err,
                      std::string(host.forgivenBy == kIpv6 ? field.v6Message : field.message) + "\n");
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(LoopbackPacketsSent(), before) << "something was sent";
        }
    }
}

TEST_F(CliBadInput, AFamilyTheToolOrTheAddressCannotTakeIsRefused) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"emailverify", "-4", "--server", "127.0.53.1", "ann@[IPv6:2001:db8::1]"},
         "An IPv6 address cannot be used with IPv4 only (-4)."},
        {{"whois", "-4", "--server", "::1", "example.test"},
         "An IPv6 address cannot be used with IPv4 only (-4)."},
        {{"qotd", "-6", "127.0.142.1"}, "An IPv4 address cannot be used with IPv6 only (-6)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const std::uint64_t before = LoopbackPacketsSent();
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, std::string(c.message) + "\n");
        EXPECT_EQ(LoopbackPacketsSent(), before);
    }
}

TEST_F(CliBadInput, TheCounterSeesWhatAToolSends) {
    // The check above is only as good as its counter: a lookup of a good name moves it.
    const std::uint64_t before = LoopbackPacketsSent();
    const CliRun run = RunCli({"nslookup", "--type", "A", "--server", "127.0.53.1", "host.lp.test"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GT(LoopbackPacketsSent(), before);
}

}  // namespace
}  // namespace lp::test
