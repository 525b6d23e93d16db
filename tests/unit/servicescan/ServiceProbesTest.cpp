#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/servicescan/engine/ServiceProbes.h"

namespace lp::servicescan {
namespace {

struct Dialogue {
    std::string sent;                // every command, in order
    std::optional<bool> recognised;  // nothing: still waiting for a line when the replies ran out
};

// Plays the replies to a probe as the scan would: after each step, send, then end or read the next line.
Dialogue Play(Service service, const std::vector<std::string>& replies) {
    const auto probe = MakeProbe(service);
    Dialogue dialogue;
    ProbeStep step = probe->Start();
    for (std::size_t next = 0;; ++next) {
        dialogue.sent += step.send;
        if (step.recognised || next == replies.size()) {
            dialogue.recognised = step.recognised;
            return dialogue;
        }
        step = probe->OnLine(replies[next]);
    }
}

const std::string kSmtpCommands = "HELO Linkprober\r\nRSET\r\nQUIT\r\n";

TEST(ServiceProbes, EachDialogueSendsItsCommandsAndJudgesTheReplies) {
    const struct {
        const char* name;
        Service service;
        std::vector<std::string> replies;
        std::string sent;
        std::optional<bool> recognised;
    } cases[] = {
        {"SMTP through QUIT",
         Service::Smtp,
         {"220 mx\r\n", "250 mx\r\n", "250 OK\r\n", "221 Bye\r\n"},
         kSmtpCommands,
         true},
        {"SMTP multi-line greeting and HELO reply",
         Service::Smtp,
         {"220-mx\r\n", "220 more\r\n", "250-mx\r\n", "250 SIZE\r\n", "250 OK\r\n", "221 Bye\r\n"},
         kSmtpCommands,
         true},
        {"SMTP reply of the code alone",
         Service::Smtp,
         {"220\r\n", "250\r\n", "250\r\n", "221\r\n"},
         kSmtpCommands,
         true},
        {"SMTP refused at the greeting", Service::Smtp, {"554 no service\r\n"}, "", true},
        {"SMTP refused at RSET",
         Service::Smtp,
         {"220 mx\r\n", "250 mx\r\n", "502 no\r\n"},
         "HELO Linkprober\r\nRSET\r\n",
         true},
        {"SMTP greeting without a code", Service::Smtp, {"+OK POP3 ready\r\n"}, "", false},
        {"SMTP reply without a code after HELO",
         Service::Smtp,
         {"220 mx\r\n", "HELO Linkprober\r\n"},
         "HELO Linkprober\r\n",
         false},
        {"SMTP continuation waits for the last line", Service::Smtp, {"220-mx\r\n"}, "", std::nullopt},
        {"POP3", Service::Pop3, {"+OK ready\r\n", "+OK\r\n"}, "USER Linkprober\r\nQUIT\r\n", true},
        {"POP3 refusing the user",
         Service::Pop3,
         {"+OK ready\r\n", "-ERR no\r\n"},
         "USER Linkprober\r\nQUIT\r\n",
         true},
        {"POP3 against SMTP", Service::Pop3, {"220 mx\r\n"}, "", false},
        {"POP3 odd answer to USER",
         Service::Pop3,
         {"+OK ready\r\n", "250 what\r\n"},
         "USER Linkprober\r\n",
         false},
        {"HTTP",
         Service::Html,
         {"HTTP/1.1 200 OK\r\n", "Server: x\r\n", "\r\n"},
         "HEAD / HTTP/1.0\r\n\r\n",
         true},
        {"HTTP status line later",
         Service::Html,
         {"junk\r\n", "\r\n", "HTTP/1.0 400\r\n", "\r\n"},
         "HEAD / HTTP/1.0\r\n\r\n",
         true},
        {"HTTP header still going",
         Service::Html,
         {"HTTP/1.1 200 OK\r\n", "Server: x\r\n"},
         "HEAD / HTTP/1.0\r\n\r\n",
         std::nullopt},
        {"HTTP echoed request",
         Service::Html,
         {"HEAD / HTTP/1.0\r\n", "\r\n"},
         "HEAD / HTTP/1.0\r\n\r\n",
         true},
        {"Echo", Service::Echo, {"EchoEchoEcho\r\n"}, "EchoEchoEcho\r\n", true},
        {"Echo of something else", Service::Echo, {"EchoEcho\r\n"}, "EchoEchoEcho\r\n", false},
        {"Echo without its CR LF", Service::Echo, {"EchoEchoEcho"}, "EchoEchoEcho\r\n", false},
    };
    for (const auto& c : cases) {
        const Dialogue dialogue = Play(c.service, c.replies);
        EXPECT_EQ(dialogue.sent, c.sent) << c.name;
        EXPECT_EQ(dialogue.recognised, c.recognised) << c.name;
    }
}

}  // namespace
}  // namespace lp::servicescan
