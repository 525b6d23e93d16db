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

using test::Address6;
using test::Bytes;
using test::Concat;

constexpr Address6 kClient{0x20, 0x01, 0x0d, 0xb8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};  // 2001:db8:1::2
constexpr Address6 kRouter{0x20, 0x01, 0x0d, 0xb8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};  // 2001:db8:1::1
constexpr Address6 kFar{0x20, 0x01, 0x0d, 0xb8, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};  // 2001:db8:40::2
constexpr std::uint16_t kId = 0x4C50;
constexpr std::uint16_t kSeq = 0x0102;

const IpAddress kClientIp = IpAddress::FromV6(kClient);
const IpAddress kRouterIp = IpAddress::FromV6(kRouter);
const IpAddress kFarIp = IpAddress::FromV6(kFar);
const EchoRequestKey kRequest{kFarIp, kId, kSeq};
const Bytes kRequestMessage = test::Echo6Request(kId, kSeq, Bytes(32, 0xFF));

// A router's ICMPv6 error quoting our request as it left, behind `extensions` (next header of the IPv6
// header first, then the headers' bytes, the last of them leading to ICMPv6).
Bytes RouterError(std::uint8_t type, std::uint8_t code, std::uint8_t next = 58, const Bytes& extensions = {},
                  const Address6& quotedDestination = kFar, std::size_t quotedSize = 40) {
    const Bytes quoted = Concat(
        extensions,
        Bytes(kRequestMessage.begin(), kRequestMessage.begin() + static_cast<std::ptrdiff_t>(quotedSize)));
    return test::Icmp6(type, code, 1280,
                       Concat(test::Ip6Header(kClient, quotedDestination, quoted.size(), next), quoted));
}

TEST(Raw6Message, AnswersOfEveryKindMatchTheirRequest) {
    const struct {
        const char* name;
        Bytes message;
        IcmpAnswerKind kind;
        const IpAddress& from;
    } cases[] = {
        {"echo reply", test::Echo6Reply(kId, kSeq, Bytes(32, 0xFF)), IcmpAnswerKind::EchoReply, kFarIp},
        {"time exceeded", RouterError(3, 0), IcmpAnswerKind::TimeExceeded, kRouterIp},
        {"no route", RouterError(1, 0), IcmpAnswerKind::Unreachable, kRouterIp},
        {"address unreachable", RouterError(1, 3), IcmpAnswerKind::Unreachable, kRouterIp},
        {"packet too big", RouterError(2, 0), IcmpAnswerKind::PacketTooBig, kRouterIp},
        {"parameter problem", RouterError(4, 0), IcmpAnswerKind::ParameterProblem, kRouterIp},
        {"error quoting only the echo header", RouterError(3, 0, 58, {}, kFar, 8),
         IcmpAnswerKind::TimeExceeded, kRouterIp},
        {"error about the first fragment", RouterError(3, 0, 44, test::FragmentHeader(58, 0, true)),
         IcmpAnswerKind::TimeExceeded, kRouterIp},
        {"error through destination options and a fragment",
         RouterError(3, 0, 60, Concat(test::DestinationOptions(44, 1), test::FragmentHeader(58, 0, true))),
         IcmpAnswerKind::TimeExceeded, kRouterIp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = ParseRaw6Message(c.message, c.from);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->kind, c.kind);
        EXPECT_EQ(answer->type, c.message[0]);
        EXPECT_EQ(answer->code, c.message[1]);
        EXPECT_EQ(answer->from, c.from);
        EXPECT_TRUE(AnswersRequest(*answer, kRequest));
        EXPECT_FALSE(AnswersRequest(*answer, {kFarIp, kId, kSeq + 1}));
        // The same numbers sent to an IPv4 host are another request.
        EXPECT_FALSE(AnswersRequest(*answer, {IpAddress::FromV4(0xC6336402), kId, kSeq}));
    }
}

TEST(Raw6Message, WhatIsNoAnswer) {
    const Bytes reply = test::Echo6Reply(kId, kSeq, {});
    const struct {
        const char* name;
        Bytes message;
    } cases[] = {
        {"our own echo request", kRequestMessage},
        {"an IPv4 echo reply type", test::Icmp6(0, 0, std::uint32_t{kId} << 16 | kSeq, {})},
        {"neighbour solicitation", test::Icmp6(135, 0, 0, Bytes(16, 0))},
        {"reply cut short", Bytes(reply.begin(), reply.begin() + 7)},
        {"error quoting fewer than 8 bytes of the request", RouterError(3, 0, 58, {}, kFar, 7)},
        {"error about a later fragment", RouterError(3, 0, 44, test::FragmentHeader(58, 4, false))},
        {"error about a UDP datagram", RouterError(3, 0, 17)},
        {"error whose quoted header is IPv4", test::Icmp6(3, 0, 0, Concat(Bytes{0x45}, Bytes(47, 0)))},
        {"extension header cut short", RouterError(3, 0, 60, Bytes{58, 3, 1, 0})},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ParseRaw6Message(c.message, kFarIp).has_value()) << c.name;
    }
    EXPECT_FALSE(
        ParseRaw6Message(test::Echo6Reply(kId, kSeq, {}), IpAddress::FromV4(0xC6336402)).has_value());
}

TEST(Raw6Message, ErrorsAboutOtherRequestsAreNotMatched) {
    const Address6 other{0x20, 0x01, 0x0d, 0xb8, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    const auto answer = ParseRaw6Message(RouterError(3, 0, 58, {}, other), kRouterIp);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(AnswersRequest(*answer, kRequest));
}

TEST(Datagram6Packet, OnlyEchoRepliesComeThisWay) {
    const auto answer = ParseDatagramPacket(test::Echo6Reply(kId, kSeq, {}), kFarIp);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(AnswersRequest(*answer, kRequest));
    EXPECT_FALSE(ParseDatagramPacket(RouterError(3, 0), kRouterIp).has_value());
}

// The IPV6_RECVERR control data: struct sock_extended_err, then the offender's sockaddr_in6.
Bytes ExtendedError6(std::uint8_t origin, std::uint8_t type, std::uint8_t code, const Address6& offender) {
    sock_extended_err ee{};
    ee.ee_errno = EHOSTUNREACH;
    ee.ee_origin = origin;
    ee.ee_type = type;
    ee.ee_code = code;
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    std::memcpy(&sa.sin6_addr, offender.data(), offender.size());
    Bytes bytes(sizeof ee + sizeof sa);
    std::memcpy(bytes.data(), &ee, sizeof ee);
    std::memcpy(bytes.data() + sizeof ee, &sa, sizeof sa);
    return bytes;
}

TEST(ErrorQueue6, EntriesOfTheDatagramSocket) {
    const auto timeExceeded =
        ParseErrorQueueEntry(ExtendedError6(SO_EE_ORIGIN_ICMP6, 3, 0, kRouter), kRequestMessage, kFarIp);
    ASSERT_TRUE(timeExceeded.has_value());
    EXPECT_EQ(timeExceeded->kind, IcmpAnswerKind::TimeExceeded);
    EXPECT_EQ(timeExceeded->from, kRouterIp);
    EXPECT_TRUE(AnswersRequest(*timeExceeded, kRequest));
    const auto tooBig =
        ParseErrorQueueEntry(ExtendedError6(SO_EE_ORIGIN_ICMP6, 2, 0, kRouter), kRequestMessage, kFarIp);
    ASSERT_TRUE(tooBig.has_value());
    EXPECT_EQ(tooBig->kind, IcmpAnswerKind::PacketTooBig);

    const Bytes whole = ExtendedError6(SO_EE_ORIGIN_ICMP6, 3, 0, kRouter);
    const struct {
        const char* name;
        Bytes error;
        Bytes payload;
    } rejected[] = {
        {"ICMPv6 types under the IPv4 origin", ExtendedError6(SO_EE_ORIGIN_ICMP, 3, 0, kRouter),
         kRequestMessage},
        {"local error", ExtendedError6(SO_EE_ORIGIN_LOCAL, 0, 0, kRouter), kRequestMessage},
        {"an echo reply is no error", ExtendedError6(SO_EE_ORIGIN_ICMP6, 129, 0, kRouter), kRequestMessage},
        {"offender cut short", Bytes(whole.begin(), whole.begin() + 30), kRequestMessage},
        {"payload is an IPv4 echo request", ExtendedError6(SO_EE_ORIGIN_ICMP6, 3, 0, kRouter),
         test::EchoRequest(kId, kSeq, {})},
    };
    for (const auto& c : rejected) {
        EXPECT_FALSE(ParseErrorQueueEntry(c.error, c.payload, kFarIp).has_value()) << c.name;
    }
}

TEST(Echo6RequestMessage, LayoutLeavesTheChecksumToTheKernel) {
    const Bytes odd{1, 2, 3};
    EXPECT_EQ(BuildEcho6Request(kId, kSeq, odd), test::Echo6Request(kId, kSeq, odd));
}

}  // namespace
}  // namespace lp
