#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/emailverify/engine/SmtpReply.h"

namespace lp::emailverify {
namespace {

TEST(SmtpReply, ScanTakesOneWholeReply) {
    const struct {
        std::string received;
        ScanStatus status;
        std::size_t used;
        std::size_t lines;
        bool succeeded;
    } cases[] = {
        {"250 ok\r\n", ScanStatus::Complete, 8, 1, true},
        {"250-mail.test\r\n250-SIZE 1000\r\n250 HELP\r\n", ScanStatus::Complete, 40, 3, true},
        // What follows a reply is left for the next one.
        {"550 no\r\n221 Bye\r\n", ScanStatus::Complete, 8, 1, false},
        {"250-a\r\n550 b\r\n", ScanStatus::Complete, 14, 2, false},
        {"354 go ahead\r\n", ScanStatus::Complete, 14, 1, true},
        {"150 x\r\n", ScanStatus::Complete, 7, 1, true},
        {"421 closing\r\n", ScanStatus::Complete, 13, 1, false},
        {"250\r\n", ScanStatus::Complete, 5, 1, true},
        {"250 lax\n", ScanStatus::Complete, 8, 1, true},
        // Only "ddd-" announces another line.
        {"25-x\r\n250 y\r\n", ScanStatus::Complete, 6, 1, true},
        {"\r\n", ScanStatus::Complete, 2, 1, false},
        {"", ScanStatus::NeedMore, 0, 0, false},
        {"250 ok", ScanStatus::NeedMore, 0, 0, false},
        {"250-a\r\n", ScanStatus::NeedMore, 7, 1, false},
        {"250-a\r\n250 b", ScanStatus::NeedMore, 7, 1, false},
    };
    for (const auto& c : cases) {
        const ReplyScan scan = ScanReply(c.received);
        EXPECT_EQ(scan.status, c.status) << c.received;
        EXPECT_EQ(scan.used, c.used) << c.received;
        EXPECT_EQ(scan.reply.lines.size(), c.lines) << c.received;
        if (c.status == ScanStatus::Complete) {
            EXPECT_EQ(scan.reply.Succeeded(), c.succeeded) << c.received;
        }
    }
}

TEST(SmtpReply, ALineOrAReplyPastTheGuardIsTooLong) {
    const std::string longest = "250 " + std::string(kMaxReplyLine - 6, 'x') + "\r\n";
    EXPECT_EQ(ScanReply(longest).status, ScanStatus::Complete);
    EXPECT_EQ(ScanReply("250 x" + longest).status, ScanStatus::TooLong);
    EXPECT_EQ(ScanReply(std::string(kMaxReplyLine + 1, 'x')).status, ScanStatus::TooLong)
        << "without a line end as well";

    std::string flood;
    while (flood.size() <= kMaxReplyBytes) {
        flood += "250-" + std::string(90, 'f') + "\r\n";
    }
    EXPECT_EQ(ScanReply(flood).status, ScanStatus::TooLong);
    EXPECT_EQ(ScanReply(flood.substr(0, 1000)).status, ScanStatus::NeedMore);
}

}  // namespace
}  // namespace lp::emailverify
