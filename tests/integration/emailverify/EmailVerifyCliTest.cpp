// linkprober-cli emailverify: the report text on standard output, the outcome in the exit code, field
// warnings, and an address that tries to add a command of its own.
#include <gtest/gtest.h>

#include "MailServers.h"
#include "support/CliRunner.h"
#include "support/Environment.h"
#include "support/HostileText.h"
#include "support/ParsedOutput.h"
#include "support/ScriptedServer.h"

namespace lp {
namespace {

using test::MailServers;
using test::RunCli;

class EmailVerifyCli : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        LP_SKIP_UNLESS_INSTALLED("/usr/sbin/nsd");
        ASSERT_TRUE(MailServers::Ready());
    }
};

TEST_F(EmailVerifyCli, PrintsTheReportAndExitsByTheOutcome) {
    const std::string server = MailServers::kNameServer;
    const test::CliRun verified = RunCli({"emailverify", "--server", server, "ann@two.mail.test"});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_TRUE(verified.out.starts_with("eMail Verify\r\nName Server: " + server +
                                         "\r\n\r\nVerifying email address: ann@two.mail.test\r\n\r\n"
                                         "Found 2 mail exchange servers for the domain: two.mail.test:\r\n"))
        << verified.out;
    EXPECT_TRUE(verified.out.ends_with("Can not connect to Mail Server: mx1.two.mail.test\r\n\r\n\r\n"))
        << verified.out;
    EXPECT_EQ(verified.err, "");

    // Without --server the machine's first configured name server stands in the field.
    const test::CliRun refused = RunCli({"emailverify", "--verbose", "bob@two.mail.test"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.starts_with("eMail Verify\r\nName Server: " + server + "\r\n")) << refused.out;
    EXPECT_NE(refused.out.find("RCPT TO:<bob@two.mail.test>\r\n550 "), std::string::npos) << refused.out;
    EXPECT_EQ(refused.err, "Email address not verified: bob@two.mail.test\n");

    const test::CliRun noMx = RunCli({"emailverify", "--server", server, "ann@plain.mail.test"});
    EXPECT_EQ(noMx.exitCode, 1);
    EXPECT_EQ(noMx.err,
              "Unable to obtain a MX record for domain: plain.mail.test. The domain may not exist.\n");
}

// 252 to VRFY (cannot verify, will try delivery) verifies nothing: the 550 to RCPT TO is the verdict.
TEST_F(EmailVerifyCli, Vrfy252IsNoVerification) {
    const test::CliRun run = RunCli(
        {"emailverify", "--vrfy", "--verbose", "--server", MailServers::kNameServer, "bob@two.mail.test"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Email address not verified: bob@two.mail.test\n");
    EXPECT_NE(run.out.find("VRFY bob@two.mail.test\r\n252 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("RCPT TO:<bob@two.mail.test>\r\n550 "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("verified!"), std::string::npos) << run.out;
}

// A Name Server that gives no answer, beside the configured one that does: the report names the one that
// answered, and the one that did not.
TEST_F(EmailVerifyCli, TheReportNamesTheNameServerThatAnswered) {
    const test::CliRun run =
        RunCli({"emailverify", "--server", MailServers::kNoNameServer, "ann@two.mail.test"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("eMail Verify\r\nName Server: " + std::string(MailServers::kNameServer) +
                                    " (" + MailServers::kNoNameServer +
                                    " gave no answer)\r\n\r\nVerifying email address: ann@two.mail.test\r\n"))
        << run.out;
}

// A server's reply holding a CR alone, terminal escapes and Latin-1, in the verbose transcript: no raw
// control octet reaches standard output in any format, the CR shows as \x0d, every character is kept.
TEST_F(EmailVerifyCli, AHostileReplyReachesStandardOutputHarmlessly) {
    const test::Script script = {test::Step::Send("220 " + test::HostileLine()),
                                 test::Step::ExpectLine(),
                                 test::Step::Send("250 hello\r\n"),
                                 test::Step::ExpectLine(),
                                 test::Step::Send("250 Ok\r\n"),
                                 test::Step::ExpectLine(),
                                 test::Step::Send("250 Ok\r\n"),
                                 test::Step::ExpectLine(),
                                 test::Step::Send("221 Bye\r\n")};
    test::ScriptedServer server(MailServers::ScriptedHost("hostile"), {script, script, script, script}, 25);
    ASSERT_TRUE(server.Start());
    for (const char* format : {"text", "csv", "json"}) {
        SCOPED_TRACE(format);
        const test::CliRun run = RunCli({"emailverify", "--format", format, "--verbose", "--server",
                                         MailServers::kNameServer, "ann@hostile.mail.test"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(test::FirstRawControl(run.out), "") << run.out;
        EXPECT_NE(run.out.find("220 esc "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Bye"), std::string::npos) << run.out;
    }
    const test::CliRun text =
        RunCli({"emailverify", "--verbose", "--server", MailServers::kNameServer, "ann@hostile.mail.test"});
    EXPECT_NE(text.out.find(" cr\\x0dnul \\x00 latin "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(test::HostileLatin1AsUtf8() + " end\r\nHELO Linkprober\r\n"), std::string::npos)
        << text.out;
    for (const char* shown : test::kShownEscapes) {
        EXPECT_NE(text.out.find(shown), std::string::npos) << shown;
    }
}

TEST_F(EmailVerifyCli, BadFieldsAreRefusedBeforeAnythingIsSent) {
    test::ScriptedServer mailHost(MailServers::ScriptedHost("multi"), {{test::Step::Send("220 ready\r\n")}},
                                  25);
    ASSERT_TRUE(mailHost.Start());
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"emailverify", "--server", MailServers::kNameServer, "ann@multi.mail.test\r\nRCPT TO:<eve@x.test>"},
         "Email address is invalid\n"},
        {{"emailverify", "--server", MailServers::kNameServer, "ann@multi.mail.test\nQUIT"},
         "Email address is invalid\n"},
        {{"emailverify", "--server", MailServers::kNameServer, "ann@multi.mail.test\tVRFY root"},
         "Email address is invalid\n"},
        {{"emailverify", "--server", MailServers::kNameServer, "   "}, "Email address required\n"},
        {{"emailverify", "--server", "", "ann@multi.mail.test"}, "DNS Server Address required.\n"},
        {{"emailverify", "--server", "  ", "ann@multi.mail.test"}, "DNS Server Address is invalid.\n"},
    };
    for (const auto& c : cases) {
        const test::CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.back();
        EXPECT_EQ(run.err, c.err) << c.args.back();
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(mailHost.Accepted(), 0U);
}

TEST_F(EmailVerifyCli, JsonAndCsvHoldTheResultLinesAndTheOutcome) {
    const std::string server = MailServers::kNameServer;
    const test::CliRun verified =
        RunCli({"emailverify", "--format", "json", "--server", server, "ann@two.mail.test"});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_EQ(test::JsonQuery(verified.out, "d['tool'], d['inputs'], d['statistics'], d['error']"),
              "('emailverify', {'address': 'ann@two.mail.test', 'server': '" + server +
                  "', 'vrfy': False}, {'verified': True}, None)");
    EXPECT_EQ(test::JsonQuery(verified.out, "[r['line'] for r in d['rows']][:3]"),
              "['Verifying email address: ann@two.mail.test', '', "
              "'Found 2 mail exchange servers for the domain: two.mail.test:']")
        << verified.out;

    const test::CliRun refused =
        RunCli({"emailverify", "--format", "csv", "--server", server, "bob@two.mail.test"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "Email address not verified: bob@two.mail.test\n");
    EXPECT_EQ(test::CsvQuery(refused.out, "header, rows[0]['line']"),
              "(['line'], 'Verifying email address: bob@two.mail.test')");
}

TEST_F(EmailVerifyCli, ASilentMailServerEndsAtTheWholeRunLimitWithWhatWasFound) {
    test::ScriptedServer silent(MailServers::ScriptedHost("silent"), {{test::Step::Silent()}}, 25);
    ASSERT_TRUE(silent.Start());
    const test::CliRun run = RunCli(
        {"emailverify", "--timeout", "2", "--server", MailServers::kNameServer, "ann@silent.mail.test"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Time limit reached: --timeout 2\n");
    EXPECT_NE(run.out.find("Connecting to Mail Server mxsilent.mail.test"), std::string::npos) << run.out;
}

// -4 and -6 choose the mail hosts' family; the name server is reached over whichever family it is given in.
TEST_F(EmailVerifyCli, FamilyOfTheMailHosts) {
    const std::string server = MailServers::kNameServer;
    const test::CliRun six = RunCli({"emailverify", "-6", "--server", server, "ann@both.mail.test"});
    EXPECT_EQ(six.exitCode, 0) << six.err;
    EXPECT_NE(six.out.find("Connecting to Mail Server mxboth.mail.test at IP: ::1\r\n"), std::string::npos)
        << six.out;
    EXPECT_EQ(six.out.find("127.0.108.11"), std::string::npos) << six.out;

    // The IPv6-only host is passed by, for the parent domain's mail host.
    const test::CliRun four = RunCli({"emailverify", "-4", "--server", server, "ann@six.mail.test"});
    EXPECT_EQ(four.exitCode, 0) << four.err;
    EXPECT_EQ(four.out.find("mxsix"), std::string::npos) << four.out;
    EXPECT_NE(
        four.out.find("Begining verification attempt 1\r\nConnecting to Mail Server mx.mail.test at IP: "
                      "127.0.108.30\r\n"),
        std::string::npos)
        << four.out;

    const test::CliRun overV6 =
        RunCli({"emailverify", "-4", "--server", MailServers::kNameServerV6, "ann@two.mail.test"});
    EXPECT_EQ(overV6.exitCode, 0) << overV6.err;
    EXPECT_TRUE(overV6.out.starts_with("eMail Verify\r\nName Server: ::1\r\n")) << overV6.out;

    const test::CliRun literal =
        RunCli({"emailverify", "-6", "--server", server, "jane@[IPv6:2001:db8::25]"});
    EXPECT_EQ(literal.exitCode, 0) << literal.err;
    EXPECT_NE(literal.out.find("Connecting to Mail Server [IPv6:2001:db8::25] at IP: 2001:db8::25\r\n"),
              std::string::npos)
        << literal.out;
    const test::CliRun refused =
        RunCli({"emailverify", "-4", "--server", server, "jane@[IPv6:2001:db8::25]"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, "An IPv6 address cannot be used with IPv4 only (-4).\n");
    EXPECT_EQ(refused.out, "");
}

}  // namespace
}  // namespace lp
