// Every tool that shows what a server sent, against a server that sends terminal escapes, a CR alone, a
// zero octet and Latin-1, in each output format: no raw control octet but the report's own CR LF (and the
// layout's TABs and the JSON's line feeds) reaches standard output.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "CliServers.h"
#include "SandboxedNsd.h"
#include "StagedNetwork.h"
#include "dns/DnsTypes.h"
#include "support/CliRunner.h"
#include "support/DnsResponder.h"
#include "support/DnsWireBuilder.h"
#include "support/Environment.h"
#include "support/HostileText.h"
#include "support/ResolverSandbox.h"
#include "support/ScriptedServer.h"

namespace lp::test {
namespace {

constexpr const char* kHostile = "127.0.142.6";
// An address whose name in the sandbox's hosts file is hostile.
constexpr const char* kHostileName = "127.0.142.7";

// The hostile line without its line end, for places that take no line end (an attribute, a DNS string).
std::string HostileWords() {
    std::string line = HostileLine();
    return line.substr(0, line.size() - 2);
}

// Every reply of an SMTP dialogue carries the hostile text: greeting, HELO, MAIL FROM, RCPT TO, QUIT
// (and RSET, which Service Scan sends in place of MAIL FROM).
Script HostileSmtp() {
    const std::string hostile = HostileLine();
    return {
        Step::Send("220 " + hostile), Step::ExpectLine(), Step::Send("250 " + hostile), Step::ExpectLine(),
        Step::Send("250 " + hostile), Step::ExpectLine(), Step::Send("550 " + hostile), Step::ExpectLine(),
        Step::Send("221 " + hostile), Step::Close()};
}

// The hosts file of the world, back in place when the test ends, however it ends.
struct HostsRestored {
    ~HostsRestored() { [[maybe_unused]] const auto restored = ResolverSandbox::SetHosts(CliServers::kHosts); }
};

// A connection the test keeps open while the tools run, closed however the test ends.
struct HeldConnection {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ~HeldConnection() { ::close(fd); }
};

struct Tool {
    const char* name;
    std::vector<std::string> args;  // without --format
};

TEST(CliServerText, NoToolWritesARawControlOctetInAnyFormat) {
    LP_CLI_SERVERS_READY();
    StagedNetwork network;
    ASSERT_TRUE(network.Create());
    const HostsRestored restore;
    ASSERT_TRUE(ResolverSandbox::SetHosts(std::string(CliServers::kHosts) + kHostileName + " e\x1b[2Jx\x07" +
                                          "M\xfcller.test\n"));
    const std::string hostile = HostileLine();
    std::vector<std::unique_ptr<ScriptedServer>> servers;
    const auto serve = [&](const std::string& address, std::uint16_t port, std::vector<Script> scripts) {
        servers.push_back(std::make_unique<ScriptedServer>(address, std::move(scripts), port));
        return servers.back()->Start();
    };
    ASSERT_TRUE(serve(kHostile, 43, {{Step::ExpectLine(), Step::Send(hostile)}}));
    ASSERT_TRUE(serve(kHostile, 79, {{Step::ExpectLine(), Step::Send(hostile)}}));
    ASSERT_TRUE(serve(kHostile, 17, {{Step::Send(hostile)}}));
    ASSERT_TRUE(serve(kHostile, 13, {{Step::Send(hostile)}}));
    ASSERT_TRUE(serve(kHostile, 7, {{Step::ExpectLine(), Step::Send(hostile), Step::Silent()}}));
    ASSERT_TRUE(serve(kHostile, 19, {{Step::Send(hostile), Step::Send(hostile), Step::Silent()}}));
    ASSERT_TRUE(serve(kHostile, 2100, {{Step::Send(hostile), Step::Close()}}));
    ASSERT_TRUE(serve(kHostile, 25, {HostileSmtp()}));
    ASSERT_TRUE(serve(kHostileName, 25, {HostileSmtp()}));
    ASSERT_TRUE(serve(kMailHost, 25, {HostileSmtp()}));
    // A page whose object's name holds escapes, a CR alone and Latin-1; every request gets the page.
    const std::string page = "<html><img src=\"e\x1b[2J\x1b]0;owned\x07cr\rM\xfcller.png\"></html>";
    ASSERT_TRUE(serve(kHostile, 80,
                      {{Step::ExpectLine(),
                        Step::Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                   std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page),
                        Step::Close()}}));
    DnsResponder dns(kHostile, {{{DnsMessageBuilder()
                                      .Flags(0x85, 0x80)
                                      .Question("evil.lp.test", kDnsTxt)
                                      .Record(kDnsAnswer, "evil.lp.test", kDnsTxt, 60,
                                              DnsWriter().CharString(HostileWords()).Bytes())
                                      .Build()}}});
    ASSERT_TRUE(dns.Start());

    const HeldConnection held;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(25);
    ASSERT_EQ(::inet_pton(AF_INET, kHostileName, &to.sin_addr), 1);
    ASSERT_EQ(::connect(held.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);

    const std::vector<Tool> tools{
        {"whois", {"whois", "--server", kHostile, "a.test"}},
        {"finger", {"finger", std::string("jo@") + kHostile}},
        {"qotd", {"qotd", kHostile}},
        {"daytime", {"daytime", kHostile}},
        {"echo", {"echo", kHostile, "hi"}},
        {"chargen", {"chargen", "--seconds", "1", kHostile}},
        {"portscan", {"portscan", "--response", "--ports", "2100", kHostile}},
        {"servicescan",
         {"servicescan", "--service", "SMTP", "--port", "25", "--lookup", kHostile, kHostileName}},
        {"emailverify", {"emailverify", "--verbose", "--server", "127.0.53.1", "ann@lp.test"}},
        {"nslookup", {"nslookup", "--verbose", "--type", "TXT", "--server", kHostile, "evil.lp.test"}},
        {"throughput", {"throughput", std::string("http://") + kHostile + "/"}},
        {"namescan", {"namescan", kHostileName, kHostileName}},
        {"nslookup host entry", {"nslookup", kHostileName}},
        // The connection held to the hostile name's address is named by it.
        {"connections", {"connections", "--tcp"}},
    };
    for (const Tool& tool : tools) {
        for (const char* format : {"text", "csv", "json"}) {
            SCOPED_TRACE(std::string(tool.name) + " --format " + format);
            std::vector<std::string> args = tool.args;
            args.insert(args.begin() + 1, {"--format", format});
            const CliRun run = RunCli(args, 30000);
            EXPECT_NE(run.exitCode, 2) << run.err;
            EXPECT_NE(run.out, "") << "exit " << run.exitCode << ": " << run.err;
            EXPECT_EQ(FirstRawControl(run.out), "") << run.out;
        }
    }
}

}  // namespace
}  // namespace lp::test
