// Feeds arbitrary bytes to the DNS-over-TCP reader as if a server had sent them, cut into pieces of a
// size the input chooses, and renders the messages as one answer the way a zone transfer is shown.
// Checks that the framing loses and invents nothing, whatever the split.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dns/DnsFormat.h"
#include "dns/DnsMatch.h"
#include "dns/DnsMessage.h"
#include "dns/DnsStream.h"

namespace {

using Message = std::vector<std::uint8_t>;

std::vector<Message> ReadAll(std::span<const std::uint8_t> stream, std::size_t piece, std::size_t& pending) {
    lp::DnsStreamReader reader;
    std::vector<Message> messages;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        reader.Append(stream.subspan(at, std::min(piece, stream.size() - at)));
        while (auto message = reader.Next()) {
            messages.push_back(std::move(*message));
        }
    }
    pending = reader.Pending();
    return messages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A transfer is bounded far above this; the framing does not change with the length.
    if (size < 1 || size > 256 * 1024) {
        return 0;
    }
    const std::size_t piece = std::size_t{data[0]} + 1;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    std::size_t pending = 0;
    std::size_t pendingWhole = 0;
    const std::vector<Message> messages = ReadAll(stream, piece, pending);
    if (ReadAll(stream, stream.size() + 1, pendingWhole) != messages || pending != pendingWhole) {
        __builtin_trap();
    }
    std::size_t octets = pending;
    std::vector<lp::DnsMessage> parsed;
    for (const Message& message : messages) {
        octets += lp::kDnsTcpPrefix + message.size();
        if (message.size() > lp::kMaxDnsTcpMessage) {
            __builtin_trap();
        }
        (void)lp::AnswersQuery(message, messages.front());
        (void)lp::AnswersQuery(message, messages.front(), false);
        if (auto one = lp::DnsMessage::FromBytes(message)) {
            parsed.push_back(std::move(*one));
        }
    }
    if (octets != stream.size()) {
        __builtin_trap();
    }
    const std::string brief = lp::FormatReply(parsed, false);
    const std::string verbose = lp::FormatReply(parsed, true);
    if (!parsed.empty() && (brief.rfind("\r\nAnswer Section:\r\n", 0) != 0 ||
                            verbose.rfind("DNS Message Header:\r\n", 0) != 0)) {
        __builtin_trap();
    }
    return 0;
}
