// Feeds bytes to the ICMP receive parsers. The first byte picks the path: 0 a raw socket's packet,
// 1 a datagram socket's message, 2 an error-queue entry (next byte: length of the control data).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "icmp/IcmpPacket.h"

namespace {

constexpr lp::Ipv4 kPeer = 0xC6336402;  // 198.51.100.2

bool IsErrorType(std::uint8_t type) {
    return type == 3 || type == 11 || type == 12;
}

// An answer always matches the request it names, unless its checksum failed or, for an error, the
// destination of the quoted request is unknown.
void CheckAnswer(const std::optional<lp::IcmpAnswer>& answer) {
    if (!answer) {
        return;
    }
    if (answer->type != lp::kIcmpEchoReply && !IsErrorType(answer->type)) {
        __builtin_trap();
    }
    const lp::EchoRequestKey own{answer->quotedDestination.value_or(0), answer->identifier, answer->sequence};
    const bool expected = answer->checksumOk && (!answer->IsError() || answer->quotedDestination.has_value());
    if (lp::AnswersRequest(*answer, own) != expected) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            CheckAnswer(lp::ParseRawPacket(input));
            break;
        case 1: {
            const auto answer = lp::ParseDatagramPacket(input, kPeer);
            if (answer && answer->type != lp::kIcmpEchoReply) {
                __builtin_trap();
            }
            CheckAnswer(answer);
            break;
        }
        default: {
            if (input.empty()) {
                break;
            }
            const std::size_t controlSize = input[0] < input.size() - 1 ? input[0] : input.size() - 1;
            const auto rest = input.subspan(1);
            CheckAnswer(lp::ParseErrorQueueEntry(rest.first(controlSize), rest.subspan(controlSize), kPeer));
            break;
        }
    }
    return 0;
}
