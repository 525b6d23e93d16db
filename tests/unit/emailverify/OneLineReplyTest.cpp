// A mail server's reply as the status line shows it: one line, the code once, nothing raw, bounded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/emailverify/engine/SmtpDialogue.h"

namespace lp::emailverify {
namespace {

TEST(OneLineReply, JoinsTheLinesUnderOneCodeAndShowsControlsSafely) {
    const struct {
        std::vector<std::string> lines;
        std::string shown;
    } cases[] = {
        {{"550 5.1.1 <bob@two.mail.test>: User unknown\r\n"}, "550 5.1.1 <bob@two.mail.test>: User unknown"},
        {{"550-5.1.1 The account does not exist.\r\n", "550-5.1.1 Please check\r\n",
          "550 5.1.1 the address\r\n"},
         "550 5.1.1 The account does not exist. 5.1.1 Please check 5.1.1 the address"},
        // Lines that do not carry the first line's code are shown whole.
        {{"550-first\r\n", "421 other\r\n"}, "550 first 421 other"},
        {{"550\r\n"}, "550"},
        {{"no code\n"}, "no code"},
        {{"550 a\rb\x1b[2J\tc\r\n"}, "550 a\\x0db\\x1b[2J\tc"},
        {{"550 M\xfcller\r\n"}, "550 M\xc3\xbcller"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OneLineReply(SmtpReply{c.lines}), c.shown) << c.lines.front();
    }
}

TEST(OneLineReply, AVeryLongReplyIsCutOutsideACharacter) {
    // 511 octets, then "é" across the 512th and 513th: the cut comes before it, and the text stays UTF-8.
    const std::string text = "550 " + std::string(507, 'x') + "\xc3\xa9" + std::string(4000, 'y');
    EXPECT_EQ(OneLineReply(SmtpReply{{text + "\r\n"}}), "550 " + std::string(507, 'x') + "...");
}

}  // namespace
}  // namespace lp::emailverify
