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

// Whatever a server sends, a reply stops at the first bound of the shared reply limits, and says which.
TEST(SmtpReply, AReplyPastABoundIsCutThere) {
    const ReplyLimits limits;
    const std::string longest = "250 " + std::string(limits.lineBytes - 6, 'x') + "\r\n";
    std::string hundred;
    for (std::size_t i = 1; i < limits.lines; ++i) {
        hundred += "250-more\r\n";
    }
    std::string bulky;
    while (bulky.size() <= limits.bytes) {
        bulky += "250-" + std::string(1000, 'f') + "\r\n";
    }
    const struct {
        const char* what;
        std::string received;
        ScanStatus status;
        ReplyCut cut;
        std::size_t lines;  // kept
    } cases[] = {
        {"the longest line", longest, ScanStatus::Complete, ReplyCut::None, 1},
        {"a line longer", "250 x" + longest, ScanStatus::Cut, ReplyCut::LongLine, 0},
        {"a line longer without its end", std::string(limits.lineBytes + 1, 'x'), ScanStatus::Cut,
         ReplyCut::LongLine, 0},
        {"as many lines as allowed", hundred + "250 end\r\n", ScanStatus::Complete, ReplyCut::None,
         limits.lines},
        {"a line more announced", hundred + "250-still more\r\n", ScanStatus::Cut, ReplyCut::Lines,
         limits.lines},
        {"long lines past the bytes", bulky, ScanStatus::Cut, ReplyCut::Bytes, limits.bytes / 1006},
        {"part of a flood", bulky.substr(0, 3000), ScanStatus::NeedMore, ReplyCut::None, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReplyScan scan = ScanReply(c.received, limits);
        EXPECT_EQ(scan.status, c.status);
        EXPECT_EQ(scan.cut, c.cut);
        EXPECT_EQ(scan.reply.lines.size(), c.lines);
    }
}

}  // namespace
}  // namespace lp::emailverify
