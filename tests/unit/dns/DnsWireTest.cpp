// What decides which received message is the reply, and the length framing of DNS over TCP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dns/DnsMatch.h"
#include "dns/DnsStream.h"
#include "dns/DnsTypes.h"
#include "support/DnsWireBuilder.h"

namespace lp {
namespace {

using test::DnsBytes;
using test::DnsMessageBuilder;

DnsBytes Query() {
    return DnsMessageBuilder().Id(0x1234).Flags(0x01, 0x00).Question("Mail.LP.test", kDnsMx).Build();
}

struct MatchCase {
    const char* what;
    DnsBytes reply;
    bool questionRequired;
    bool answers;
};

TEST(AnswersQuery, OnlyTheReplyToThisQuestion) {
    const auto reply = [] { return DnsMessageBuilder().Id(0x1234); };
    const MatchCase cases[] = {
        {"the same question", reply().Question("Mail.LP.test", kDnsMx).Build(), true, true},
        {"the name in another case", reply().Question("mAIL.lp.TEST", kDnsMx).Build(), true, true},
        {"another ID", DnsMessageBuilder().Id(0x1235).Question("Mail.LP.test", kDnsMx).Build(), true, false},
        {"QR clear", reply().Flags(0x01, 0x00).Question("Mail.LP.test", kDnsMx).Build(), true, false},
        {"another name", reply().Question("mail.lp.evil", kDnsMx).Build(), true, false},
        {"a longer name", reply().Question("x.mail.lp.test", kDnsMx).Build(), true, false},
        {"another type", reply().Question("Mail.LP.test", kDnsA).Build(), true, false},
        {"another class", reply().Question("Mail.LP.test", kDnsMx, 3).Build(), true, false},
        {"no question", reply().Build(), true, false},
        {"no question where it may be left out", reply().Build(), false, true},
        {"an error reply without its question", reply().Flags(0x81, 0x01).Build(), true, false},
        {"an error reply to another question",
         reply().Flags(0x81, 0x04).Question("other.test", kDnsMx).Build(), true, false},
        {"another question where it may be left out", reply().Question("other.test", kDnsMx).Build(), false,
         false},
        {"two questions", reply().Question("Mail.LP.test", kDnsMx).Question("Mail.LP.test", kDnsMx).Build(),
         true, false},
        {"only a header's worth", DnsBytes{0x12, 0x34, 0x81, 0x80}, false, false},
    };
    for (const auto& [what, bytes, questionRequired, answers] : cases) {
        EXPECT_EQ(AnswersQuery(bytes, Query(), questionRequired), answers) << what;
    }
    DnsBytes cut = reply().Question("Mail.LP.test", kDnsMx).Build();
    cut.pop_back();  // the class loses an octet
    EXPECT_FALSE(AnswersQuery(cut, Query()));
}

// A stream of messages, each behind its length, cut into pieces at every possible place.
TEST(DnsStreamReader, GivesWholeMessagesHoweverTheStreamIsSplit) {
    const std::vector<std::string> messages = {"first message", "", std::string(300, 'x'), "last"};
    std::string stream;
    for (const std::string& message : messages) {
        stream += FrameForTcp(message).value();
    }
    for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
        SCOPED_TRACE(piece);
        DnsStreamReader reader;
        std::vector<std::string> read;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            const std::string part = stream.substr(at, piece);
            reader.Append(std::span(reinterpret_cast<const std::uint8_t*>(part.data()), part.size()));
            while (const auto message = reader.Next()) {
                read.emplace_back(message->begin(), message->end());
            }
        }
        EXPECT_EQ(read, messages);
        EXPECT_EQ(reader.Pending(), 0u);
    }
}

TEST(DnsStreamReader, LengthLargerThanWhatFollowsGivesNothing) {
    DnsStreamReader reader;
    const DnsBytes bytes = {0x01, 0x00, 'a', 'b', 'c'};  // 256 octets announced, 3 sent
    reader.Append(bytes);
    EXPECT_FALSE(reader.Next().has_value());
    EXPECT_EQ(reader.Pending(), bytes.size());
}

TEST(FrameForTcp, PrefixesTheLengthUpTo65535Octets) {
    EXPECT_EQ(FrameForTcp(std::string(0x1234, 'q')).value().substr(0, 2), "\x12\x34");
    EXPECT_EQ(FrameForTcp(std::string(0xFFFF, 'q')).value().size(), 0x10001u);
    EXPECT_FALSE(FrameForTcp(std::string(0x10000, 'q')).has_value());
}

}  // namespace
}  // namespace lp
