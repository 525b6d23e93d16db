// Sends one echo request as whatever user runs it and prints what happened, so that tests can use the
// echo service under setpriv as an unprivileged user: icmp_echo_probe ADDRESS (IPv4 or IPv6)
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "core/IpAddress.h"
#include "icmp/IcmpEcho.h"
#include "icmp/IcmpMessages.h"

int main(int argc, char** argv) {
    auto destination = argc == 2 ? lp::IpAddress::Parse(argv[1]) : std::nullopt;
    if (!destination && argc == 2) {
        destination = lp::IpAddress::ParseV6(argv[1]);
    }
    if (!destination) {
        std::fprintf(stderr, "usage: icmp_echo_probe ADDRESS\n");
        return 2;
    }
    lp::CIcmpEcho echo;
    const lp::IcmpOpenStatus status = echo.Open(destination->GetFamily());
    if (status != lp::IcmpOpenStatus::Ok) {
        const bool refused = status == lp::IcmpOpenStatus::NotPermitted;
        std::printf("open=%s errno=%d\n%s", refused ? "not-permitted" : "failed", echo.OpenError(),
                    refused ? lp::IcmpNotPermittedText().c_str() : "");
        return 0;
    }
    std::printf("open=ok kind=%s\n", echo.Kind() == lp::IcmpSocketKind::Raw ? "raw" : "datagram");
    const lp::CancelToken never;
    const std::vector<std::uint8_t> payload(32, 0xFF);
    const std::optional<lp::IcmpEchoReply> reply =
        echo.SendEcho(*destination, payload, {}, std::chrono::milliseconds(2000), never);
    std::printf("replies=%u", reply ? 1U : 0U);
    if (reply) {
        std::printf(" from=%s type=%d", reply->address.ToString().c_str(), reply->icmpType);
    }
    std::printf("\n");
    echo.Close();
    return 0;
}
