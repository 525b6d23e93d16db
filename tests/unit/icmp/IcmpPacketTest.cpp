#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "PacketBuilder.h"
#include "icmp/IcmpPacket.h"

namespace lp {
namespace {

using test::Bytes;
using test::Concat;
using test::EchoReply;
using test::EchoRequest;
using test::IcmpError;
using test::IpHeader;
using test::IpPacket;

constexpr Ipv4 kClient = 0xC0000202;  // 192.0.2.2
constexpr Ipv4 kRouter = 0xC0000201;  // 192.0.2.1
constexpr Ipv4 kFar = 0xC6336402;     // 198.51.100.2
constexpr std::uint16_t kId = 0x4C50;
constexpr std::uint16_t kSeq = 0x0102;
IpAddress V4(Ipv4 address) {
    return IpAddress::FromV4(address);
}

const EchoRequestKey kRequest{V4(kFar), kId, kSeq};

const Bytes kPayload(32, 0xFF);

// What a router sends back: our request as it left us, quoted after the error's header. A router quotes
// at least the IP header and 8 bytes; Linux quotes more, up to 576 bytes in all.
Bytes RouterError(std::uint8_t type, std::uint8_t code, Bytes quotedOptions = {}, Bytes outerOptions = {},
                  Ipv4 quotedDestination = kFar, std::uint16_t seq = kSeq, std::size_t quotedPayload = 8) {
    const Bytes request = EchoRequest(kId, seq, kPayload);
    const Bytes quotedIp =
        Concat(IpHeader(kClient, quotedDestination, request.size(), std::move(quotedOptions)),
               Bytes(request.begin(), request.begin() + quotedPayload));
    return IpPacket(kRouter, kClient, IcmpError(type, code, quotedIp), std::move(outerOptions));
}

struct RawCase {
    std::string name;
    Bytes packet;
    std::uint8_t type;
    std::uint8_t code;
    Ipv4 from;
};

void PrintTo(const RawCase& c, std::ostream* os) {
    *os << c.name;
}

class RawAnswerTest : public testing::TestWithParam<RawCase> {};

TEST_P(RawAnswerTest, ParsedAndMatchedToTheRequest) {
    const RawCase& c = GetParam();
    const auto answer = ParseRawPacket(c.packet);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->type, c.type);
    EXPECT_EQ(answer->code, c.code);
    EXPECT_EQ(answer->from, V4(c.from));
    EXPECT_EQ(answer->identifier, kId);
    EXPECT_EQ(answer->sequence, kSeq);
    EXPECT_TRUE(AnswersRequest(*answer, kRequest));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, RawAnswerTest,
    testing::Values(
        RawCase{"EchoReply", IpPacket(kFar, kClient, EchoReply(kId, kSeq, kPayload)), 0, 0, kFar},
        RawCase{"EchoReplyWithIpOptions",
                IpPacket(kFar, kClient, EchoReply(kId, kSeq, kPayload), test::RecordRouteOption()), 0, 0,
                kFar},
        RawCase{"TimeExceeded", RouterError(11, 0), 11, 0, kRouter},
        RawCase{"TimeExceededQuotingIpOptions", RouterError(11, 0, test::RecordRouteOption()), 11, 0,
                kRouter},
        RawCase{"TimeExceededWithOptionsOnBothHeaders",
                RouterError(11, 0, test::RecordRouteOption(), test::RecordRouteOption()), 11, 0, kRouter},
        RawCase{"TimeExceededQuotingWholeRequest", RouterError(11, 0, {}, {}, kFar, kSeq, 40), 11, 0,
                kRouter},
        RawCase{"NetUnreachable", RouterError(3, 0), 3, 0, kRouter},
        RawCase{"HostUnreachable", RouterError(3, 1), 3, 1, kRouter},
        RawCase{"ParameterProblem", RouterError(12, 0), 12, 0, kRouter},
        RawCase{"LinkPaddingAfterTotalLength",
                Concat(IpPacket(kFar, kClient, EchoReply(kId, kSeq, kPayload)), Bytes(6, 0xAA)), 0, 0, kFar}),
    [](const auto& p) { return p.param.name; });

struct RejectCase {
    std::string name;
    Bytes packet;
};

void PrintTo(const RejectCase& c, std::ostream* os) {
    *os << c.name;
}

class RawRejectTest : public testing::TestWithParam<RejectCase> {};

TEST_P(RawRejectTest, NoAnswer) {
    EXPECT_FALSE(ParseRawPacket(GetParam().packet).has_value());
}

Bytes WithByte(Bytes b, std::size_t index, std::uint8_t value) {
    b.at(index) = value;
    return b;
}

const Bytes kEchoReplyPacket = IpPacket(kFar, kClient, EchoReply(kId, kSeq, kPayload));

INSTANTIATE_TEST_SUITE_P(
    Garbage, RawRejectTest,
    testing::Values(
        RejectCase{"Empty", {}}, RejectCase{"IpVersion6", WithByte(kEchoReplyPacket, 0, 0x65)},
        RejectCase{"HeaderLengthBelowFiveWords", WithByte(kEchoReplyPacket, 0, 0x44)},
        RejectCase{"HeaderLengthPastThePacket",
                   WithByte(Bytes(kEchoReplyPacket.begin(), kEchoReplyPacket.begin() + 24), 0, 0x4F)},
        RejectCase{"TotalLengthPastThePacket", WithByte(kEchoReplyPacket, 2, 0x7F)},
        RejectCase{"TotalLengthInsideTheHeader", WithByte(WithByte(kEchoReplyPacket, 2, 0), 3, 12)},
        RejectCase{"NotIcmp", IpPacket(kFar, kClient, EchoReply(kId, kSeq, kPayload), {}, 17)},
        RejectCase{"OurOwnEchoRequest", IpPacket(kClient, kFar, EchoRequest(kId, kSeq, kPayload))},
        RejectCase{"Redirect", IpPacket(kRouter, kClient, test::Icmp(5, 1, kRouter, {}))},
        RejectCase{
            "ErrorQuotingUdp",
            IpPacket(kRouter, kClient, IcmpError(11, 0, IpPacket(kClient, kFar, Bytes(8, 0), {}, 17)))},
        RejectCase{
            "ErrorAboutAnEchoReply",
            IpPacket(kRouter, kClient, IcmpError(3, 3, IpPacket(kClient, kFar, EchoReply(kId, kSeq, {}))))},
        RejectCase{"ErrorQuotingFewerThan8Bytes", RouterError(11, 0, {}, {}, kFar, kSeq, 6)},
        // The quoted header announces 60 bytes of header, more than the error carries.
        RejectCase{"QuotedHeaderLengthPastTheError", WithByte(RouterError(11, 0), 28, 0x4F)}),
    [](const auto& p) { return p.param.name; });

TEST(RawPacket, EveryTruncationOfAnErrorIsRejected) {
    const Bytes full = RouterError(11, 0, test::RecordRouteOption(), test::RecordRouteOption());
    for (std::size_t size = 0; size < full.size(); ++size) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(ParseRawPacket(cut).has_value()) << "cut to " << size << " of " << full.size();
    }
}

// Answers that parse but belong to someone else: another process's or page's identifier, an earlier
// request, a request to another host, a corrupted packet.
TEST(RawPacket, AnswersToOtherRequestsAreNotMatched) {
    const struct {
        const char* name;
        Bytes packet;
    } cases[] = {
        {"reply to another identifier", IpPacket(kFar, kClient, EchoReply(kId + 1, kSeq, kPayload))},
        {"reply to an earlier request", IpPacket(kFar, kClient, EchoReply(kId, kSeq - 1, kPayload))},
        {"error about an earlier request", RouterError(11, 0, {}, {}, kFar, kSeq - 1)},
        {"error about a request to another host", RouterError(11, 0, {}, {}, kFar + 1)},
        {"reply with a bad checksum", WithByte(kEchoReplyPacket, 30, 0x00)},
    };
    for (const auto& c : cases) {
        const auto answer = ParseRawPacket(c.packet);
        ASSERT_TRUE(answer.has_value()) << c.name;
        EXPECT_FALSE(AnswersRequest(*answer, kRequest)) << c.name;
    }
}

TEST(DatagramPacket, EchoReplyCarriesSenderAndKey) {
    const auto answer = ParseDatagramPacket(EchoReply(kId, kSeq, kPayload), V4(kFar));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->from, V4(kFar));
    EXPECT_TRUE(AnswersRequest(*answer, kRequest));
    EXPECT_FALSE(AnswersRequest(*answer, EchoRequestKey{V4(kFar), kId, kSeq + 1}));
}

TEST(DatagramPacket, OnlyWholeEchoRepliesAreAnswers) {
    const Bytes reply = EchoReply(kId, kSeq, {});
    for (std::size_t size = 0; size < reply.size(); ++size) {
        EXPECT_FALSE(ParseDatagramPacket(Bytes(reply.begin(), reply.begin() + size), V4(kFar)).has_value());
    }
    // Errors never come this way on a datagram socket; if bytes looked like one, they are not trusted.
    EXPECT_FALSE(ParseDatagramPacket(
                     test::Icmp(11, 0, 0, IpPacket(kClient, kFar, EchoRequest(kId, kSeq, {}))), V4(kRouter))
                     .has_value());
}

TEST(EchoRequestMessage, LayoutAndChecksum) {
    const Bytes odd{1, 2, 3};
    const auto message = BuildEchoRequest(kId, kSeq, odd);
    EXPECT_EQ(message, EchoRequest(kId, kSeq, odd));
    EXPECT_EQ(InternetChecksum(message), 0);
}

TEST(EchoRequestMessage, ChecksumOfRfc1071Example) {
    // RFC 1071 section 3: these bytes sum to 0xDDF2, so the checksum field gets its complement.
    const Bytes sample{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    EXPECT_EQ(InternetChecksum(sample), 0x220D);
}

}  // namespace
}  // namespace lp
