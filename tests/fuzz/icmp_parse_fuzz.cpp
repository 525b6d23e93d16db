// Feeds bytes to the ICMP receive parsers. The first byte picks the path: 0 a raw socket's packet,
// 1 a datagram socket's message, 2 an error-queue entry (next byte: length of the control data), 3 a raw
// ICMPv6 socket's message, 4 a datagram ICMPv6 socket's message.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "icmp/IcmpPacket.h"

namespace {

const lp::IpAddress kPeer = lp::IpAddress::FromV4(0xC6336402);  // 198.51.100.2
const lp::IpAddress kPeer6 =
    lp::IpAddress::FromV6({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2});

// An answer always matches the request it names, unless its checksum failed or, for an error, the
// destination of the quoted request is unknown.
void CheckAnswer(const std::optional<lp::IcmpAnswer>& answer) {
    if (!answer) {
        return;
    }
    const lp::EchoRequestKey own{answer->quotedDestination.value_or(answer->from), answer->identifier,
                                 answer->sequence};
    const bool familiesAgree = own.destination.GetFamily() == answer->from.GetFamily();
    const bool expected =
        answer->checksumOk && familiesAgree && (!answer->IsError() || answer->quotedDestination.has_value());
    if (lp::AnswersRequest(*answer, own) != expected) {
        __builtin_trap();
    }
}

// The datagram sockets hand over echo replies only.
void CheckReplyOnly(const std::optional<lp::IcmpAnswer>& answer) {
    if (answer && answer->IsError()) {
        __builtin_trap();
    }
    CheckAnswer(answer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    switch (data[0] % 5) {
        case 0:
            CheckAnswer(lp::ParseRawPacket(input));
            break;
        case 1:
            CheckReplyOnly(lp::ParseDatagramPacket(input, kPeer));
            break;
        case 2: {
            if (input.empty()) {
                break;
            }
            const std::size_t controlSize = input[0] < input.size() - 1 ? input[0] : input.size() - 1;
            const auto rest = input.subspan(1);
            CheckAnswer(lp::ParseErrorQueueEntry(rest.first(controlSize), rest.subspan(controlSize), kPeer));
            break;
        }
        case 3:
            CheckAnswer(lp::ParseRaw6Message(input, kPeer6));
            break;
        default:
            CheckReplyOnly(lp::ParseDatagramPacket(input, kPeer6));
            break;
    }
    return 0;
}
