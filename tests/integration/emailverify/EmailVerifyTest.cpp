// The Email Verify engine against nsd, aiosmtpd and scripted SMTP servers: the attempts, the messages of
// brief and verbose runs, the parent-domain step, the name server order, the dialogue's bytes and its
// failures, Stop.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MailServers.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/StopTiming.h"
#include "support/TempDir.h"
#include "tools/emailverify/engine/EmailVerifyEngine.h"
#include "tools/emailverify/engine/EmailVerifyText.h"

namespace lp::emailverify {
namespace {

using namespace std::chrono_literals;
using test::MailServers;
using test::Script;
using test::ScriptedServer;
using test::Step;

[[maybe_unused]] const auto* const g_servers = testing::AddGlobalTestEnvironment(new MailServers());

struct Checked {
    Outcome outcome = Outcome::Cancelled;
    std::string text;
    Summary summary;
};

class EmailVerify : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        LP_SKIP_UNLESS_INSTALLED("/usr/sbin/nsd");
        ASSERT_TRUE(MailServers::Ready());
        ASSERT_TRUE(dir.Write("resolv.conf", "# no name servers\n"));
        ASSERT_TRUE(dir.Write("hosts", "127.0.0.1 localhost\n"));
    }

    Options For(const std::string& typed, bool verbose = false, bool useVrfy = false) {
        Options options;
        options.typed = typed;
        const auto address = ParseEmailAddress(typed);
        EXPECT_TRUE(address.has_value()) << typed;
        options.address = address.value_or(EmailAddress{});
        options.nameServer = Target::From(MailServers::kNameServer);
        options.verbose = verbose;
        options.useVrfy = useVrfy;
        options.paths = DnsPaths{dir.File("resolv.conf"), dir.File("none"), dir.File("hosts")};
        options.replyWait = 5s;
        return options;
    }

    Checked Check(const Options& options, const CancelToken& cancel) {
        Checked run;
        run.summary = Verify(
            options, *caches, [&run](const std::string& piece) { run.text += piece; }, cancel);
        run.outcome = run.summary.outcome;
        return run;
    }
    Checked Check(const Options& options) {
        CancelToken cancel;
        return Check(options, cancel);
    }

    test::TempDir dir;
    std::unique_ptr<LookupCaches> caches = std::make_unique<LookupCaches>();
};

TEST_F(EmailVerify, TwoExchangersGiveTwoAttemptsOnTheAddressesOfTheFirst) {
    const Checked run = Check(For("Ann <ANN@Two.Mail.Test>"));
    EXPECT_EQ(run.outcome, Outcome::Verified);
    // Brief: no mail host list, no SMTP traffic; two attempts though mx1.two has two addresses and mx2.two
    // two more.
    EXPECT_EQ(run.text,
              "Verifying email address: Ann <ANN@Two.Mail.Test>\r\n\r\n"
              "Found 2 mail exchange servers for the domain: two.mail.test:\r\n"
              "\r\n"
              "Begining verification attempt 1\r\n"
              "Connecting to Mail Server mx1.two.mail.test at IP: 127.0.108.11\r\n"
              "\r\n\tTest passed: Email address: Ann <ANN@Two.Mail.Test> verified!\r\n\r\n"
              "Begining verification attempt 2\r\n"
              "Connecting to Mail Server mx1.two.mail.test at IP: 127.0.108.12\r\n"
              "Can not connect to Mail Server: mx1.two.mail.test\r\n\r\n");
}

// The parts of text, which must all be there in this order.
testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts) {
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const std::size_t found = text.find(part, at);
        if (found == std::string::npos) {
            return testing::AssertionFailure() << "missing, in this order: " << part << "\n" << text;
        }
        at = found + part.size();
    }
    return testing::AssertionSuccess();
}

// aiosmtpd answers VRFY of a mailbox it does not know with 252 (cannot verify, will try delivery), which
// verifies nothing: RCPT TO decides, and its 550 leaves the address unverified, and the attempts going on.
TEST_F(EmailVerify, VerboseShowsTheHostsAndTheDialogueAndVrfy252VerifiesNothing) {
    const Checked run = Check(For("bob@two.mail.test", true, true));
    EXPECT_EQ(run.outcome, Outcome::NotVerified);
    EXPECT_TRUE(
        InOrder(run.text, {
                              "Found 2 mail exchange servers for the domain: two.mail.test:\r\n"
                              "\tMail Host: mx2.two.mail.test  Preference: 20\r\n"
                              "\tMail Host: mx1.two.mail.test  Preference: 10\r\n"
                              "\r\n",
                              "Connecting to Mail Server mx1.two.mail.test at IP: 127.0.108.11\r\n220 ",
                              "HELO Linkprober\r\n250 ",
                              "VRFY bob@two.mail.test\r\n252 Cannot VRFY user",
                              "VRFY bob\r\n252 Cannot VRFY user",
                              "MAIL FROM:<bob@two.mail.test>\r\n250 OK\r\n"
                              "RCPT TO:<bob@two.mail.test>\r\n550 5.1.1 <bob@two.mail.test>: Recipient "
                              "address rejected: User unknown\r\nQUIT\r\n221 Bye\r\n"
                              "Begining verification attempt 2\r\n",
                          }));
    EXPECT_EQ(run.text.find("Test passed"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("Note:"), std::string::npos) << run.text;
    ASSERT_TRUE(run.summary.refusal.has_value());
    EXPECT_EQ(run.summary.refusal->step, SmtpStep::RcptTo);
    EXPECT_EQ(run.summary.refusal->reply,
              "550 5.1.1 <bob@two.mail.test>: Recipient address rejected: User unknown");

    // A mailbox the server knows is answered 250: verified by VRFY, which ends the attempts.
    const Checked known = Check(For("ann@two.mail.test", true, true));
    EXPECT_EQ(known.outcome, Outcome::Verified);
    EXPECT_EQ(known.summary.verifiedBy, "mx1.two.mail.test");
    EXPECT_TRUE(InOrder(known.text, {"VRFY ann@two.mail.test\r\n250 ",
                                     "\r\n\tTest passed: Email address: ann@two.mail.test verified!\r\n\r\n"
                                     "Note: Although VRFY",
                                     "RCPT TO:<ann@two.mail.test>\r\n250 OK\r\n"
                                     "\r\n\tTest passed"}));
    EXPECT_EQ(known.text.find("attempt 2"), std::string::npos) << known.text;
}

TEST_F(EmailVerify, RefusedRecipientLeadsToQuitAndTheNextAttempt) {
    const Checked run = Check(For("bob@two.mail.test", true));
    EXPECT_EQ(run.outcome, Outcome::NotVerified);
    const std::size_t refused = run.text.find("550 5.1.1");
    ASSERT_NE(refused, std::string::npos) << run.text;
    EXPECT_NE(run.text.find("QUIT\r\n221 Bye\r\nBegining verification attempt 2\r\n", refused),
              std::string::npos)
        << run.text;
    EXPECT_EQ(run.text.find("Test passed"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("VRFY"), std::string::npos) << "Use VRFY is off";
}

TEST_F(EmailVerify, ExchangersThatDoNotResolveLeadToTheParentDomains) {
    const Checked run = Check(For("ann@deep.mail.test"));
    EXPECT_EQ(run.outcome, Outcome::Verified);
    EXPECT_NE(run.text.find("Found 1 mail exchange servers for the domain: deep.mail.test:\r\n\r\n"
                            "Begining verification attempt 1\r\n"
                            "Connecting to Mail Server mx.mail.test at IP: 127.0.108.30\r\n"
                            "\r\n\tTest passed: Email address: ann@deep.mail.test verified!"),
              std::string::npos)
        << run.text;
}

TEST_F(EmailVerify, ADomainWithoutExchangersEndsBeforeAnyAttempt) {
    for (const char* domain : {"plain.mail.test", "nowhere.mail.test"}) {
        const Checked run = Check(For(std::string("ann@") + domain));
        EXPECT_EQ(run.outcome, Outcome::NoMxRecord) << domain;
        EXPECT_EQ(run.text, std::string("Verifying email address: ann@") + domain + "\r\n\r\n" +
                                "Unable to obtain a MX record for domain: " + domain +
                                ". The domain may not exist.");
    }
}

TEST_F(EmailVerify, TheNameServerIsAskedFirstAndTheConfiguredServersAfterIt) {
    const struct {
        const char* nameServer;
        const char* configured;
        Outcome outcome;
        const char* standIn;  // the configured server that answered in the Name Server's place
    } cases[] = {
        {MailServers::kNameServer, MailServers::kNoNameServer, Outcome::NotVerified, ""},
        {MailServers::kNoNameServer, MailServers::kNameServer, Outcome::NotVerified,
         MailServers::kNameServer},
        {MailServers::kNoNameServer, MailServers::kNoNameServer, Outcome::NoDnsReply, ""},
        {"no-such-name.invalid", MailServers::kNameServer, Outcome::NotVerified, MailServers::kNameServer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.nameServer) + ", then " + c.configured);
        ASSERT_TRUE(dir.Write("resolv.conf", std::string("nameserver ") + c.configured + "\n"));
        caches = std::make_unique<LookupCaches>();
        Options options = For("bob@two.mail.test");
        options.nameServer = Target::From(c.nameServer);
        const Checked run = Check(options);
        EXPECT_EQ(run.outcome, c.outcome) << run.text;
        EXPECT_EQ(run.summary.standIn, c.standIn);
        if (c.outcome == Outcome::NoDnsReply) {
            EXPECT_EQ(run.text,
                      "Verifying email address: bob@two.mail.test\r\n\r\n"
                      "Unable to obtain a response from the DNS server.");
        }
    }
}

TEST_F(EmailVerify, TheHostsFoundAreKeptForTheNextRun) {
    const std::string connecting = "Connecting to Mail Server mx.mail.test at IP: ";
    EXPECT_NE(Check(For("ann@deep.mail.test")).text.find(connecting + MailServers::kParentHost),
              std::string::npos);
    // A hosts file entry made since is not read: the address found before is still young.
    ASSERT_TRUE(dir.Write("hosts", "127.0.108.99 mx.mail.test\n"));
    const Checked again = Check(For("ann@deep.mail.test"));
    EXPECT_NE(again.text.find(connecting + MailServers::kParentHost), std::string::npos) << again.text;
    caches = std::make_unique<LookupCaches>();
    const Checked fresh = Check(For("ann@deep.mail.test"));
    EXPECT_NE(fresh.text.find(connecting + "127.0.108.99"), std::string::npos) << fresh.text;
}

// The "Connecting to Mail Server" lines of a run, host and address, in order.
std::vector<std::string> Connections(const std::string& text) {
    static const std::string kConnecting = "Connecting to Mail Server ";
    std::vector<std::string> found;
    for (std::size_t at = text.find(kConnecting); at != std::string::npos; at = text.find(kConnecting, at)) {
        at += kConnecting.size();
        found.push_back(text.substr(at, text.find("\r\n", at) - at));
    }
    return found;
}

// aiosmtpd on ::1 and 2001:db8::25 behind AAAA records: a host with only IPv6 is reached over it, one with
// both over IPv4 first unless IPv6 is preferred or required; IPv4 alone never tries an IPv6 address.
TEST_F(EmailVerify, MailHostsOverIpv6ByFamily) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* typed;
        FamilyPreference family;
        Outcome outcome;
        Lines connections;
    } cases[] = {
        {"ann@six.mail.test",
         FamilyPreference::Any,
         Outcome::Verified,
         {"mxsix.mail.test at IP: 2001:db8::25"}},
        {"ann@six.mail.test",
         FamilyPreference::V6Only,
         Outcome::Verified,
         {"mxsix.mail.test at IP: 2001:db8::25"}},
        // IPv4 alone passes the IPv6-only host by, to the parent domain's mail host.
        {"ann@six.mail.test",
         FamilyPreference::V4Only,
         Outcome::Verified,
         {"mx.mail.test at IP: 127.0.108.30"}},
        // Two MX records naming one host: two attempts on the first family's addresses, as with IPv4
        // alone, and one more for the address of the second family.
        {"ann@both.mail.test",
         FamilyPreference::Any,
         Outcome::Verified,
         {"mxboth.mail.test at IP: 127.0.108.11", "mxboth.mail.test at IP: ::1",
          "mxboth.mail.test at IP: 127.0.108.11"}},
        {"ann@both.mail.test",
         FamilyPreference::PreferV6,
         Outcome::Verified,
         {"mxboth.mail.test at IP: ::1", "mxboth.mail.test at IP: 127.0.108.11",
          "mxboth.mail.test at IP: ::1"}},
        {"ann@both.mail.test",
         FamilyPreference::V6Only,
         Outcome::Verified,
         {"mxboth.mail.test at IP: ::1", "mxboth.mail.test at IP: ::1"}},
        {"ann@both.mail.test",
         FamilyPreference::V4Only,
         Outcome::Verified,
         {"mxboth.mail.test at IP: 127.0.108.11", "mxboth.mail.test at IP: 127.0.108.11"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " family " + std::to_string(static_cast<int>(c.family)));
        caches = std::make_unique<LookupCaches>();
        Options options = For(c.typed);
        options.family = c.family;
        const Checked run = Check(options);
        EXPECT_EQ(run.outcome, c.outcome) << run.text;
        EXPECT_EQ(Connections(run.text), c.connections) << run.text;
        EXPECT_EQ(run.text.find("Can not connect"), std::string::npos) << run.text;
    }
}

// The other ways to an IPv6 mail host: a hosts file line, an address literal (no MX lookup at all), and
// the name server itself reached over IPv6.
TEST_F(EmailVerify, Ipv6HostsFileLiteralAndNameServer) {
    ASSERT_TRUE(dir.Write(
        "hosts", std::string("127.0.0.1 localhost\n") + MailServers::kSmtpHostV6 + " mxhosts6.mail.test\n"));
    const Checked hosts = Check(For("ann@hosts6.mail.test", true));
    EXPECT_EQ(hosts.outcome, Outcome::Verified) << hosts.text;
    EXPECT_EQ(Connections(hosts.text), std::vector<std::string>{"mxhosts6.mail.test at IP: 2001:db8::25"});
    EXPECT_NE(hosts.text.find("RCPT TO:<ann@hosts6.mail.test>\r\n250 OK\r\n"), std::string::npos)
        << hosts.text;

    Options literal = For("Jane <jane@[IPv6:2001:DB8:0:0::25]>", true);
    literal.nameServer = Target::From(MailServers::kNoNameServer);
    const Checked direct = Check(literal);
    EXPECT_EQ(direct.outcome, Outcome::Verified) << direct.text;
    EXPECT_TRUE(
        direct.text.starts_with("Verifying email address: Jane <jane@[IPv6:2001:DB8:0:0::25]>\r\n\r\n"
                                "Begining verification attempt 1\r\n"
                                "Connecting to Mail Server [IPv6:2001:db8::25] at IP: 2001:db8::25\r\n"))
        << direct.text;
    EXPECT_NE(direct.text.find("RCPT TO:<jane@[IPv6:2001:db8::25]>\r\n250 OK\r\n"), std::string::npos)
        << direct.text;
    EXPECT_EQ(direct.text.find("attempt 2"), std::string::npos) << direct.text;

    for (const char* server : {MailServers::kNameServerV6, "[::1]"}) {
        caches = std::make_unique<LookupCaches>();
        Options options = For("ann@six.mail.test");
        options.nameServer = Target::From(server);
        const Checked run = Check(options);
        EXPECT_EQ(run.outcome, Outcome::Verified) << server << "\n" << run.text;
    }
}

// OpenSMTPD does not know VRFY (500): both VRFYs fail, and MAIL FROM and RCPT TO decide.
TEST_F(EmailVerify, ARealMailServerWithoutVrfy) {
    LP_SKIP_UNLESS_INSTALLED(MailServers::kMtaProgram);
    const struct {
        const char* typed;
        Outcome outcome;
        const char* shown;
    } cases[] = {
        {"Root <root@MTA.mail.test>", Outcome::Verified,
         "VRFY root\r\n500 5.5.1 Invalid command: Command unrecognized\r\nMAIL "
         "FROM:<root@mta.mail.test>\r\n250 "
         "2.0.0 Ok\r\nRCPT TO:<root@mta.mail.test>\r\n250 2.1.5 Destination address valid: Recipient "
         "ok\r\n\r\n"
         "\tTest passed: Email address: Root <root@MTA.mail.test> verified!\r\n\r\nQUIT\r\n221 "},
        {"nobody-here@mta.mail.test", Outcome::NotVerified,
         "550 Invalid recipient: <nobody-here@mta.mail.test>\r\n"},
    };
    for (const auto& c : cases) {
        const Checked run = Check(For(c.typed, true, true));
        EXPECT_EQ(run.outcome, c.outcome) << run.text;
        EXPECT_NE(run.text.find("VRFY " + ParseEmailAddress(c.typed)->Mailbox() + "\r\n500 "),
                  std::string::npos)
            << run.text;
        EXPECT_NE(run.text.find(c.shown), std::string::npos) << run.text;
        EXPECT_EQ(run.text.find("Note:"), std::string::npos) << run.text;
    }
}

struct Dialogue {
    const char* name;  // the scripted host, and the domain's first label
    const char* typed;
    bool useVrfy;
    Script script;
    // Every byte the client sent; nullopt where the server may stop reading before the client's last command.
    std::optional<std::string> sent;
    const char* shown;  // in the verbose text
    Outcome outcome;
    std::size_t connections;
    const char* status;  // the status line's verdict
};

TEST_F(EmailVerify, ScriptedDialogues) {
    const auto slowly = [](const char* text) { return Step::SendSlowly(text, 1ms); };
    const Dialogue dialogues[] = {
        // Multi-line replies a byte at a time: each is read whole, and nothing is left for the next.
        {"multi",
         "ann+news@multi.mail.test",
         false,
         {slowly("220-multi.mail.test ESMTP\r\n220-second line\r\n220 ready\r\n"), Step::ExpectLine(),
          slowly("250-multi.mail.test\r\n250 HELP\r\n"), Step::ExpectLine(), slowly("250 2.1.0 Ok\r\n"),
          Step::ExpectLine(), Step::Send("250 2.1.5 Ok\r\n"), Step::ExpectLine(), Step::Send("221 Bye\r\n")},
         "HELO Linkprober\r\nMAIL FROM:<ann+news@multi.mail.test>\r\nRCPT TO:<ann+news@multi.mail.test>\r\n"
         "QUIT\r\n",
         "220-multi.mail.test ESMTP\r\n220-second line\r\n220 ready\r\nHELO Linkprober\r\n"
         "250-multi.mail.test\r\n250 HELP\r\nMAIL FROM:",
         Outcome::Verified,
         1,
         "Verified by mxmulti.mail.test"},
        // A refused VRFY of the mailbox asks again with the local part alone.
        {"vrfy",
         "ann@vrfy.mail.test",
         true,
         {Step::Send("220 ready\r\n"), Step::ExpectLine(), Step::Send("250 hello\r\n"), Step::ExpectLine(),
          Step::Send("550 5.1.1 unknown\r\n"), Step::ExpectLine(),
          Step::Send("250 Ann <ann@vrfy.mail.test>\r\n"), Step::ExpectLine(), Step::Send("250 Ok\r\n"),
          Step::ExpectLine(), Step::Send("550 no\r\n"), Step::ExpectLine(), Step::Send("221 Bye\r\n")},
         "HELO Linkprober\r\nVRFY ann@vrfy.mail.test\r\nVRFY ann\r\nMAIL FROM:<ann@vrfy.mail.test>\r\n"
         "RCPT TO:<ann@vrfy.mail.test>\r\nQUIT\r\n",
         "VRFY ann\r\n250 Ann <ann@vrfy.mail.test>\r\n\r\n\tTest passed",
         Outcome::Verified,
         1,
         "Verified by mxvrfy.mail.test"},
        // A refused QUIT ends the run: the second exchanger is not tried.
        {"quit",
         "ann@quit.mail.test",
         false,
         {Step::Send("220 ready\r\n"), Step::ExpectLine(), Step::Send("250 hello\r\n"), Step::ExpectLine(),
          Step::Send("250 Ok\r\n"), Step::ExpectLine(), Step::Send("550 no\r\n"), Step::ExpectLine(),
          Step::Send("500 what?\r\n")},
         "HELO Linkprober\r\nMAIL FROM:<ann@quit.mail.test>\r\nRCPT TO:<ann@quit.mail.test>\r\nQUIT\r\n",
         "QUIT\r\n500 what?\r\n",
         Outcome::QuitFailed,
         1,
         "Not verified: RCPT TO answered 550 no"},
        // A server that closes at once leaves no reply, not even to QUIT.
        {"closing",
         "ann@closing.mail.test",
         false,
         {Step::Abort()},
         "",
         "Connecting to Mail Server",
         Outcome::QuitFailed,
         1,
         "Not verified: no greeting"},
        // A flood of continuation lines is cut off, and the run ends.
        {"flood",
         "ann@flood.mail.test",
         false,
         {Step::FloodUntilClosed("220-flood\r\n")},
         std::nullopt,
         "220-flood\r\n220-flood\r\n",
         Outcome::QuitFailed,
         1,
         "Not verified: no greeting"},
    };
    for (const Dialogue& dialogue : dialogues) {
        SCOPED_TRACE(dialogue.name);
        ScriptedServer server(MailServers::ScriptedHost(dialogue.name), {dialogue.script}, 25);
        ASSERT_TRUE(server.Start());
        const Options options = For(dialogue.typed, true, dialogue.useVrfy);
        const Checked run = Check(options);
        EXPECT_EQ(run.outcome, dialogue.outcome) << run.text;
        EXPECT_EQ(StatusText(options, run.summary), dialogue.status);
        EXPECT_NE(run.text.find(dialogue.shown), std::string::npos) << run.text;
        EXPECT_EQ(run.text.find("attempt 2"), std::string::npos) << run.text;
        server.Stop();
        EXPECT_EQ(server.Accepted(), dialogue.connections);
        if (dialogue.sent) {
            EXPECT_EQ(server.Received(0), *dialogue.sent);
        }
    }
}

TEST_F(EmailVerify, StopEndsAWaitForASilentServer) {
    ScriptedServer server(MailServers::ScriptedHost("silent"), {{Step::Silent()}}, 25);
    ASSERT_TRUE(server.Start());
    Options options = For("ann@silent.mail.test", true);
    options.replyWait = 60s;
    Checked run;
    const auto stopped = test::CancelWhenReady<Outcome>(
        [&](const CancelToken& cancel) {
            run = Check(options, cancel);
            return run.outcome;
        },
        [&] { return server.Accepted() == 1 && server.ClientHasRead(0); });
    ASSERT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.status, Outcome::Cancelled);
    EXPECT_LT(stopped.latency, test::kStopLatencyBound);
    test::ReportLatency("Email Verify waiting for a greeting", stopped.latency);
    EXPECT_TRUE(run.text.ends_with("Connecting to Mail Server mxsilent.mail.test at IP: " +
                                   MailServers::ScriptedHost("silent") + "\r\n"))
        << "what was written stays; nothing more is: " << run.text;
}

std::size_t Count(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size())) {
        ++count;
    }
    return count;
}

// A reply that passes a bound of the reply limits, or that the server cuts short by closing, is shown once,
// up to the cut, with a note that names the bound; nothing more is read on that connection, so none of it is
// shown again, nor taken for the answer to QUIT. A run that does not end by itself is stopped, and fails.
TEST_F(EmailVerify, AFailedReplyIsShownOnceUpToItsCut) {
    const std::string tooLong = "250-" + std::string(kReplyLimits.lineBytes + 100, 'x') + "\r\n";
    const struct {
        const char* what;
        const char* host;
        Script script;
        std::string line;   // a line of the failed reply
        std::size_t times;  // how often it is shown; 0: a few, fewer than the line bound
        ReplyCut cut;
    } cases[] = {
        {"continuation lines without end",
         "flood",
         {Step::FloodUntilClosed("220-flood\r\n")},
         "220-flood\r\n",
         kReplyLimits.lines,
         ReplyCut::Lines},
        {"continuation lines trickled",
         "multi",
         {Step::TrickleUntilClosed("220-trickle\r\n", 100ms)},
         "220-trickle\r\n",
         0,
         ReplyCut::Time},
        {"a line too long",
         "quit",
         {Step::Send("220 ready\r\n"), Step::ExpectLine(),
          Step::Send("250-first\r\n" + tooLong + "250 end\r\n"), Step::ExpectLine(),
          Step::Send("221 Bye\r\n")},
         "250-first\r\n",
         1,
         ReplyCut::LongLine},
        {"cut by the server closing",
         "closing",
         {Step::Send("220 ready\r\n"), Step::ExpectLine(), Step::Send("250-first\r\n"), Step::Close()},
         "250-first\r\n",
         1,
         ReplyCut::Closed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(MailServers::ScriptedHost(c.host), {c.script}, 25);
        ASSERT_TRUE(server.Start());
        Options options = For(std::string("ann@") + c.host + ".mail.test", true);
        options.replyWait = 1500ms;
        ReplyLimits limits;
        limits.time = options.replyWait;
        const auto run = test::CancelAfter<Checked>(
            30s, [&](const CancelToken& cancel) { return Check(options, cancel); });
        EXPECT_FALSE(run.cancelled) << "the run ended by itself";
        const std::string& text = run.status.text;
        const std::size_t shown = Count(text, c.line);
        if (c.times == 0) {
            EXPECT_GT(shown, 0U) << text;
            EXPECT_LT(shown, kReplyLimits.lines) << text;
        } else {
            EXPECT_EQ(shown, c.times) << text;
        }
        const std::string note = ReplyCutNote(c.cut, limits);
        EXPECT_EQ(Count(text, note), 1U) << text;
        EXPECT_NE(text.find(c.line + note + "QUIT\r\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("221 Bye"), std::string::npos)
            << "the rest of a failed reply is no answer to QUIT";
        server.Stop();
    }
}

}  // namespace
}  // namespace lp::emailverify
