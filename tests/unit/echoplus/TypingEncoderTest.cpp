// How typed characters become writes: lines of at most 512 octets, Enter as LF or CR LF, repeat counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/echoplus/engine/EchoMessages.h"
#include "tools/echoplus/engine/TypingEncoder.h"

namespace {

using lp::echoplus::SendMode;
using lp::echoplus::TypingEncoder;
using Writes = std::vector<std::string>;

// Types each character of `keys` once ('\r' is Enter) and gathers every write in order.
Writes TypeAll(TypingEncoder& encoder, const std::string& keys) {
    Writes writes;
    for (const char c : keys) {
        for (std::string& write : encoder.Type(std::string(1, c))) {
            writes.push_back(std::move(write));
        }
    }
    return writes;
}

TEST(TypingEncoder, LineModeSendsOneWritePerEnter) {
    struct Case {
        const char* name;
        bool crlf;
        std::string keys;
        Writes writes;
        std::string pending;
    };
    const std::vector<Case> cases{
        {"abc and Enter, LF", false, "abc\r", {"abc\n"}, ""},
        {"abc and Enter, CRLF", true, "abc\r", {"abc\r\n"}, ""},
        {"no Enter yet", false, "abc", {}, "abc"},
        {"two lines", true, "a\rbc\r", {"a\r\n", "bc\r\n"}, ""},
        {"Enter alone", false, "\r", {"\n"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypingEncoder encoder(SendMode::OnEnter, c.crlf);
        EXPECT_EQ(TypeAll(encoder, c.keys), c.writes);
        EXPECT_EQ(encoder.PendingLine(), c.pending);
    }
}

TEST(TypingEncoder, AFullLineBufferGoesOutAsOneWriteOf512Octets) {
    TypingEncoder encoder(SendMode::OnEnter, true);
    EXPECT_EQ(TypeAll(encoder, std::string(511, 'x')), Writes{});
    EXPECT_EQ(TypeAll(encoder, "y"), Writes{std::string(511, 'x') + "y"});
    EXPECT_EQ(encoder.PendingLine(), "");
    // A CR LF pair that does not fit is split: the CR completes the line, the LF starts the next one.
    TypeAll(encoder, std::string(511, 'z'));
    EXPECT_EQ(TypeAll(encoder, "\r"), (Writes{std::string(511, 'z') + "\r", "\n"}));
}

TEST(TypingEncoder, CharacterModesSendEveryKeyAtOnce) {
    for (const SendMode mode : {SendMode::EachCharacter, SendMode::AutoGenerate}) {
        TypingEncoder lf(mode, false);
        EXPECT_EQ(TypeAll(lf, "ab\r"), (Writes{"a", "b", "\n"}));
        TypingEncoder crlf(mode, true);
        EXPECT_EQ(TypeAll(crlf, "\r"), Writes{"\r\n"});
        EXPECT_EQ(crlf.PendingLine(), "");
    }
}

TEST(TypingEncoder, RepeatCountsAreCappedAt512Octets) {
    TypingEncoder each(SendMode::EachCharacter, true);
    EXPECT_EQ(each.Type("q", 3), Writes{"qqq"});
    EXPECT_EQ(each.Type("q", 600), Writes{std::string(512, 'q')});
    EXPECT_EQ(each.Type("\r", 300), Writes{[] {
                  std::string pairs;
                  for (int i = 0; i < 256; ++i) pairs += "\r\n";
                  return pairs;
              }()});
    EXPECT_EQ(each.Type("\xc3\xa9", 400).front().size(), 512u) << "whole two-octet characters only";
    EXPECT_EQ(each.Type("q", 0), Writes{"q"}) << "a key counts at least once";

    TypingEncoder line(SendMode::OnEnter, false);
    EXPECT_EQ(line.Type("w", 700), Writes{std::string(512, 'w')});
    EXPECT_EQ(line.PendingLine(), "");
}

TEST(EchoPort, OnlyADecimalNumberFrom1To65535) {
    const struct {
        const char* text;
        int port;  // -1: refused
    } cases[] = {{"7", 7}, {" 8080 ", 8080}, {"65535", 65535}, {"0", -1},  {"65536", -1}, {"70000", -1},
                 {"", -1}, {"12abc", -1},    {"-7", -1},       {"+7", -1}, {"echo", -1}};
    for (const auto& c : cases) {
        const auto port = lp::echoplus::ParsePort(c.text);
        EXPECT_EQ(port ? *port : -1, c.port) << '"' << c.text << '"';
    }
}

}  // namespace
