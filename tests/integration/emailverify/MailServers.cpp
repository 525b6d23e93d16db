#include "MailServers.h"

#include <chrono>
#include <thread>

#include "core/CancelToken.h"
#include "dns/DnsResolver.h"
#include "dns/DnsTypes.h"
#include "support/Command.h"
#include "support/Environment.h"
#include "support/ResolverSandbox.h"

namespace lp::test {
namespace {

testing::AssertionResult g_ready = testing::AssertionFailure() << "the mail servers were not set up";

const char* const kScripted[] = {"multi", "vrfy", "quit", "silent", "closing", "flood", "hostile"};

std::string Zone() {
    std::string zone = R"($ORIGIN mail.test.
$TTL 3600
@        IN SOA ns.mail.test. hostmaster.mail.test. ( 1 7200 900 1209600 300 )
@        IN NS  ns.mail.test.
@        IN MX  10 mx.mail.test.
ns       IN A   127.0.108.53
mx       IN A   127.0.108.30
two      IN MX  20 mx2.two.mail.test.
two      IN MX  10 mx1.two.mail.test.
mx1.two  IN A   127.0.108.11
mx1.two  IN A   127.0.108.12
mx2.two  IN A   127.0.108.21
mx2.two  IN A   127.0.108.22
deep     IN MX  10 gone.mail.test.
plain    IN A   127.0.108.60
mta      IN MX  10 mxmta.mail.test.
mxmta    IN A   127.0.108.31
six      IN MX  10 mxsix.mail.test.
mxsix    IN AAAA 2001:0db8:0:0:0:0:0:25
both     IN MX  10 mxboth.mail.test.
both     IN MX  20 mxboth.mail.test.
mxboth   IN A   127.0.108.11
mxboth   IN AAAA ::1
hosts6   IN MX  10 mxhosts6.mail.test.
)";
    for (const char* name : kScripted) {
        zone += std::string(name) + " IN MX 10 mx" + name + ".mail.test.\n";
        zone += "mx" + std::string(name) + " IN A " + MailServers::ScriptedHost(name) + "\n";
    }
    // Two exchangers for the failed QUIT, so that a second attempt would show.
    zone += "quit IN MX 20 mxquit.mail.test.\n";
    return zone;
}

// nsd binds its sockets before it has read the zones.
bool WaitForZone(const char* server) {
    TempDir dir;
    CDnsResolver resolver(DnsPaths{dir.File("none"), dir.File("none"), dir.File("none")});
    resolver.SetLimits(DnsQueryLimits{.attemptWait = std::chrono::milliseconds(100), .attempts = 1});
    CancelToken cancel;
    if (!resolver.SetServer(server, cancel)) {
        return false;
    }
    for (int i = 0; i < 100; ++i) {
        if (resolver.Query("two.mail.test", kDnsMx, cancel) && resolver.Reply()->Count(kDnsAnswer) == 2) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

testing::AssertionResult StartSmtp(ServerProcess& smtp, const std::string& logFile) {
    ServerOptions options;
    options.argv = {"/usr/bin/python3", SupportServerFile("smtp_server.py")};
    for (const char* user : MailServers::kKnownUsers) {
        options.argv.insert(options.argv.end(), {"--user", user});
    }
    for (const char* host :
         {MailServers::kSmtpHost, MailServers::kParentHost, "::1", MailServers::kSmtpHostV6}) {
        options.argv.push_back(std::string(host) + ":25");
        options.ready.push_back(Endpoint{host, 25, Transport::Tcp});
    }
    options.logFile = logFile;
    return smtp.Start(options);
}

// OpenSMTPD in the foreground, accepting mail for the system's users at mta.mail.test (RCPT TO root is
// valid, an unknown user 550). Nothing is ever sent to it as mail, so its queue stays empty.
testing::AssertionResult StartMta(ServerProcess& mta, TempDir& dir) {
    const std::string config = std::string("listen on ") + MailServers::kMtaHost +
                               " port 25\naction \"local\" mbox\nmatch from any for domain \"mta.mail.test\" "
                               "action \"local\"\n";
    if (!dir.Write("smtpd.conf", config)) {
        return testing::AssertionFailure() << "cannot write smtpd.conf";
    }
    ServerOptions options;
    options.argv = {MailServers::kMtaProgram, "-d", "-f", dir.File("smtpd.conf")};
    options.logFile = dir.File("smtpd.log");
    options.ready = {Endpoint{MailServers::kMtaHost, 25, Transport::Tcp}};
    return mta.Start(options);
}

// An address of the sandbox's own loopback, usable at once (no duplicate address detection).
testing::AssertionResult AddAddress(const char* address) {
    const std::vector<std::string> argv = {"ip",  "addr", "add",  std::string(address) + "/128",
                                           "dev", "lo",   "nodad"};
    const auto added = RunCommand(argv);
    return added.Succeeded() ? testing::AssertionSuccess()
                             : testing::AssertionFailure() << added.Describe(argv);
}

}  // namespace

std::string MailServers::ScriptedHost(const std::string& name) {
    for (std::size_t i = 0; i < std::size(kScripted); ++i) {
        if (name == kScripted[i]) {
            return "127.0.108." + std::to_string(41 + i);
        }
    }
    ADD_FAILURE() << "no scripted mail host " << name;
    return "127.0.108.99";
}

void MailServers::SetUp() {
    if (!IsRoot() || !IsExecutable("/usr/sbin/nsd")) {
        g_ready = testing::AssertionFailure() << "needs root and nsd";
        return;
    }
    g_ready = ResolverSandbox::Enter();
    if (g_ready) {
        g_ready = ResolverSandbox::SetResolvConf(std::string("nameserver ") + kNameServer +
                                                 "\noptions timeout:1 attempts:1\n");
    }
    if (g_ready) {
        g_ready = AddAddress(kSmtpHostV6);
    }
    for (auto [nsd, address] : {std::pair{&m_nsd, kNameServer}, std::pair{&m_nsdV6, kNameServerV6}}) {
        if (g_ready) {
            *nsd = std::make_unique<NsdServer>(address, std::vector<NsdZone>{{"mail.test", Zone()}});
            g_ready = (*nsd)->Start();
        }
        if (g_ready && !WaitForZone(address)) {
            g_ready = testing::AssertionFailure()
                      << "nsd did not serve mail.test on " << address << " in time";
        }
    }
    if (g_ready) {
        g_ready = StartSmtp(m_smtp, m_dir.File("smtp.log"));
    }
    if (g_ready && IsExecutable(kMtaProgram)) {
        g_ready = StartMta(m_mta, m_dir);
    }
}

void MailServers::TearDown() {
    m_mta.Stop();
    m_smtp.Stop();
    m_nsdV6.reset();
    m_nsd.reset();
}

const testing::AssertionResult& MailServers::Ready() {
    return g_ready;
}

}  // namespace lp::test
