#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NsdServer.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace lp::test {

// The mail world of the Email Verify tests, set up once for the test binary on its main thread: the binary
// in a resolver sandbox whose resolv.conf names nsd, nsd serving mail.test (on ::1 too), and aiosmtpd
// (on ::1 and kSmtpHostV6, an address of the sandbox's loopback, too).
//
// mail.test (MX 10 mx.mail.test at kParentHost)
//   two.mail.test      MX 20 mx2.two, MX 10 mx1.two; mx1.two at kSmtpHost and kNoSmtpHost, mx2.two at
//                      127.0.108.21 and .22 (no server)
//   deep.mail.test     MX 10 gone.mail.test, which has no address
//   plain.mail.test    an address, no MX
//   mta.mail.test      MX 10 mxmta.mail.test at kMtaHost: OpenSMTPD, which knows the system's users
//   six.mail.test      MX 10 mxsix.mail.test, which has only an AAAA record: kSmtpHostV6
//   both.mail.test     MX 10 and MX 20 mxboth.mail.test, at kSmtpHost and ::1
//   hosts6.mail.test   MX 10 mxhosts6.mail.test, which has no address record (a test's hosts file gives one)
//   <name>.mail.test   MX 10 mx<name>.mail.test at ScriptedHost(name), for the scripted servers
class MailServers final : public testing::Environment {
public:
    static constexpr const char* kNameServer = "127.0.108.53";
    static constexpr const char* kNoNameServer = "127.0.108.54";  // nothing listens
    static constexpr const char* kNameServerV6 = "::1";
    static constexpr const char* kSmtpHost = "127.0.108.11";    // aiosmtpd
    static constexpr const char* kNoSmtpHost = "127.0.108.12";  // nothing listens
    static constexpr const char* kParentHost = "127.0.108.30";  // aiosmtpd
    static constexpr const char* kSmtpHostV6 =
        "2001:db8::25";                                      // aiosmtpd; 2001:0db8:0:0:0:0:0:25 in the zone
    static constexpr const char* kMtaHost = "127.0.108.31";  // OpenSMTPD, where installed
    static constexpr const char* kMtaProgram = "/usr/sbin/smtpd";
    // The mailboxes aiosmtpd knows; any other is refused with 550 at RCPT TO.
    static constexpr const char* kKnownUsers[] = {"ann@two.mail.test",    "ann@deep.mail.test",
                                                  "ann@six.mail.test",    "ann@both.mail.test",
                                                  "ann@hosts6.mail.test", "jane@[IPv6:2001:db8::25]"};

    // Scripted mail hosts: "multi", "vrfy", "quit", "silent", "closing", "flood", "hostile".
    static std::string ScriptedHost(const std::string& name);

    void SetUp() override;
    void TearDown() override;

    static const testing::AssertionResult& Ready();

private:
    std::unique_ptr<NsdServer> m_nsd;
    std::unique_ptr<NsdServer> m_nsdV6;
    ServerProcess m_smtp;
    ServerProcess m_mta;
    TempDir m_dir;
};

}  // namespace lp::test
