#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/servicescan/engine/ProbeLine.h"

namespace lp::servicescan {
namespace {

// Feeds the pieces as a socket would have them waiting (what is not taken stays waiting and comes first
// in the next look), and ends a line early only where `closedAfter` says the stream ends. Returns the lines.
std::vector<std::string> Lines(const std::vector<std::string>& pieces) {
    std::vector<std::string> lines;
    LineReader reader;
    std::string waiting;
    for (const std::string& piece : pieces) {
        waiting += piece;
        while (!waiting.empty()) {
            const std::size_t taken = reader.Take(waiting);
            waiting.erase(0, taken);
            if (!reader.Complete()) {
                break;
            }
            lines.push_back(reader.Line());
            reader.Reset();
        }
    }
    if (!reader.Line().empty()) {
        lines.push_back(reader.Line());  // the stream ended: what was gathered
    }
    return lines;
}

TEST(LineReader, TakesExactlyOneLineAndLeavesTheNextWaiting) {
    const std::string limit(kLineLimit, 'x');
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> lines;
    } cases[] = {
        {"two lines waiting at once", {"220 a\r\n250 b\r\n"}, {"220 a\r\n", "250 b\r\n"}},
        {"a line in pieces", {"22", "0 a", "\r\n"}, {"220 a\r\n"}},
        {"CR and LF in different pieces", {"220 a\r", "\n250 b\r\n"}, {"220 a\r\n", "250 b\r\n"}},
        {"a bare LF is no line end", {"220 a\n250 b\r\n"}, {"220 a\n250 b\r\n"}},
        {"no line end before the stream ends", {"HTTP/1.0 200"}, {"HTTP/1.0 200"}},
        {"an empty line", {"\r\n\r\n"}, {"\r\n", "\r\n"}},
        {"the limit without a line end", {limit + "rest\r\n"}, {limit, "rest\r\n"}},
        {"a CR LF just past the limit",
         {std::string(kLineLimit - 1, 'y') + "\r\n"},
         {std::string(kLineLimit - 1, 'y') + "\r", "\n"}},
        {"binary with zero bytes", {std::string("\0\xff\r\n", 4)}, {std::string("\0\xff\r\n", 4)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lines(c.pieces), c.lines) << c.name;
    }
}

TEST(LineReader, NeverLooksPastTheRoomLeft) {
    LineReader reader;
    EXPECT_EQ(reader.Take(std::string(200, 'a')), 200U);
    EXPECT_EQ(reader.Room(), kLineLimit - 200);
    EXPECT_EQ(reader.Take(std::string(100, 'b')), kLineLimit - 200);
    EXPECT_TRUE(reader.Complete());
    EXPECT_EQ(reader.Line().size(), kLineLimit);
}

}  // namespace
}  // namespace lp::servicescan
