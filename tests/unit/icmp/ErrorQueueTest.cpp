#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <cstring>

#include "PacketBuilder.h"
#include "icmp/IcmpPacket.h"

namespace lp {
namespace {

using test::Bytes;

constexpr Ipv4 kRouter = 0xC0000201;  // 192.0.2.1
constexpr Ipv4 kFar = 0xC6336402;     // 198.51.100.2
constexpr std::uint16_t kId = 0x0777;
constexpr std::uint16_t kSeq = 0x9001;

IpAddress V4(Ipv4 address) {
    return IpAddress::FromV4(address);
}

// The IP_RECVERR control data as the kernel lays it out: struct sock_extended_err, then the offender.
Bytes ExtendedError(std::uint8_t origin, std::uint8_t type, std::uint8_t code, Ipv4 offender,
                    sa_family_t family = AF_INET) {
    sock_extended_err ee{};
    ee.ee_errno = EHOSTUNREACH;
    ee.ee_origin = origin;
    ee.ee_type = type;
    ee.ee_code = code;
    sockaddr_in sa{};
    sa.sin_family = family;
    sa.sin_addr.s_addr = htonl(offender);
    Bytes bytes(sizeof ee + sizeof sa);
    std::memcpy(bytes.data(), &ee, sizeof ee);
    std::memcpy(bytes.data() + sizeof ee, &sa, sizeof sa);
    return bytes;
}

// The entry's payload: our request from its ICMP header on, as the router quoted it.
const Bytes kQuotedRequest = test::EchoRequest(kId, kSeq, Bytes(32, 0xFF));

TEST(ErrorQueue, TimeExceededComesFromTheOffender) {
    const auto answer =
        ParseErrorQueueEntry(ExtendedError(SO_EE_ORIGIN_ICMP, 11, 0, kRouter), kQuotedRequest, V4(kFar));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->type, 11);
    EXPECT_EQ(answer->from, V4(kRouter));
    EXPECT_TRUE(AnswersRequest(*answer, {V4(kFar), kId, kSeq}));
    EXPECT_FALSE(AnswersRequest(*answer, {V4(kFar), kId, kSeq + 1}));
    EXPECT_FALSE(AnswersRequest(*answer, {V4(kFar + 1), kId, kSeq}));
}

TEST(ErrorQueue, UnreachableKeepsItsCode) {
    const auto answer =
        ParseErrorQueueEntry(ExtendedError(SO_EE_ORIGIN_ICMP, 3, 0, kRouter), kQuotedRequest, V4(0xCB007105));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->type, 3);
    EXPECT_EQ(answer->code, 0);
    EXPECT_TRUE(AnswersRequest(*answer, {V4(0xCB007105), kId, kSeq}));
}

TEST(ErrorQueue, EntriesThatAnswerNothing) {
    const Bytes icmpError = ExtendedError(SO_EE_ORIGIN_ICMP, 11, 0, kRouter);
    const struct {
        const char* name;
        Bytes error;
        Bytes payload;
    } cases[] = {
        {"local error, no sender", ExtendedError(SO_EE_ORIGIN_LOCAL, 0, 0, 0), kQuotedRequest},
        {"offender unknown", ExtendedError(SO_EE_ORIGIN_ICMP, 11, 0, kRouter, AF_UNSPEC), kQuotedRequest},
        {"not an error type", ExtendedError(SO_EE_ORIGIN_ICMP, 5, 0, kRouter), kQuotedRequest},
        {"control data cut before the offender address", Bytes(icmpError.begin(), icmpError.begin() + 20),
         kQuotedRequest},
        {"payload shorter than an ICMP header", icmpError,
         Bytes(kQuotedRequest.begin(), kQuotedRequest.begin() + 7)},
        {"payload is not an echo request", icmpError, test::EchoReply(kId, kSeq, {})},
        {"nothing at all", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ParseErrorQueueEntry(c.error, c.payload, V4(kFar)).has_value()) << c.name;
    }
}

TEST(ErrorQueue, WithoutTheRequestDestinationNothingMatches) {
    const auto answer =
        ParseErrorQueueEntry(ExtendedError(SO_EE_ORIGIN_ICMP, 11, 0, kRouter), kQuotedRequest, std::nullopt);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(AnswersRequest(*answer, {V4(kFar), kId, kSeq}));
}

}  // namespace
}  // namespace lp
