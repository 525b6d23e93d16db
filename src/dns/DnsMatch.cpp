#include "dns/DnsMatch.h"

#include "core/Text.h"
#include "dns/DnsMessage.h"
#include "dns/DnsName.h"
#include "dns/DnsReader.h"

namespace lp {
namespace {

struct Question {
    std::string name;
    std::uint16_t type = 0;
    std::uint16_t recordClass = 0;
};

// The question of a message that holds exactly one, read from just after the header.
std::optional<Question> OnlyQuestion(std::span<const std::uint8_t> message) {
    DnsReader reader(message, 4);
    std::uint16_t count = 0;
    if (!reader.ReadU16(count) || count != 1) {
        return std::nullopt;
    }
    auto name = ExpandName(message, kDnsHeaderSize);
    Question question;
    if (!name || !reader.Seek(kDnsHeaderSize + name->length) || !reader.ReadU16(question.type) ||
        !reader.ReadU16(question.recordClass)) {
        return std::nullopt;
    }
    question.name = std::move(name->text);
    return question;
}

std::uint16_t U16At(std::span<const std::uint8_t> message, std::size_t at) {
    return static_cast<std::uint16_t>(message[at] << 8 | message[at + 1]);
}

}  // namespace

bool AnswersQuery(std::span<const std::uint8_t> reply, std::span<const std::uint8_t> query,
                  bool questionRequired) {
    if (reply.size() < kDnsHeaderSize || query.size() < kDnsHeaderSize ||
        U16At(reply, 0) != U16At(query, 0) || (reply[2] & 0x80) == 0) {
        return false;
    }
    if (!questionRequired && U16At(reply, 4) == 0) {
        return true;
    }
    const auto asked = OnlyQuestion(query);
    const auto answered = OnlyQuestion(reply);
    // The presentation form escapes every octet but letters, digits and a few marks the same way for
    // both, so comparing it without regard to case compares the octets as RFC 4343 says.
    return asked && answered && answered->type == asked->type &&
           answered->recordClass == asked->recordClass && EqualsNoCase(answered->name, asked->name);
}

}  // namespace lp
