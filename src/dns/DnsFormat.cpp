#include "dns/DnsFormat.h"

#include <cstdint>

#include "core/MessageFormat.h"
#include "dns/DnsRecordData.h"
#include "dns/DnsResolver.h"
#include "dns/DnsTypes.h"

namespace lp {
namespace {

constexpr const char* kNoReply = "Unable to lookup domain";
constexpr const char* kHeaderTitle = "DNS Message Header:\r\n";
constexpr const char* kHeaderPattern =
    "ID=%1!d!, QR=%2!d!, Opcode=%3!d!, RCODE=%4!d!\r\n"
    "Authoritative Answer=%5!s!, Truncation=%6!s!,\n"
    "Recursion Desired=%7!s!, Recursion Available=%8!s!\n"
    "QDCOUNT=%9!d!, ANCOUNT=%10!d!, NSCOUNT=%11!d!, ARCOUNT=%12!d!\r\n";
constexpr const char* kQuestionTitle = "\r\nQuestion Section:\r\n";
constexpr const char* kQuestionPattern = "Name=%1!s!, QTYPE=%2!s!, QCLASS=%3!d!\r\n";
constexpr const char* kRecordPattern = "Name=%1!s!  Type=%2!s!, Class=%3!d!, TTL=%4!d!, RDLENGTH=%5!d!\r\n";
constexpr const char* kEmptySection = "( empty )\r\n";

std::int64_t Number(std::uint32_t value) {
    return static_cast<std::int64_t>(value);
}
std::string YesNo(bool bit) {
    return bit ? "Yes" : "No";
}

unsigned Total(std::span<const DnsMessage> messages, int section) {
    unsigned total = 0;
    for (const DnsMessage& message : messages) {
        total += message.Count(section);
    }
    return total;
}

std::string Header(std::span<const DnsMessage> messages) {
    const DnsMessage& reply = messages.front();
    return FormatMessage(kHeaderPattern, {
                                             Number(reply.Id()),
                                             Number(reply.Qr() ? 1 : 0),
                                             Number(reply.Opcode()),
                                             Number(reply.Rcode()),
                                             YesNo(reply.Aa()),
                                             YesNo(reply.Tc()),
                                             YesNo(reply.Rd()),
                                             YesNo(reply.Ra()),
                                             Number(reply.Count(kDnsQuestion)),
                                             Number(Total(messages, kDnsAnswer)),
                                             Number(Total(messages, kDnsAuthority)),
                                             Number(Total(messages, kDnsAdditional)),
                                         });
}

std::string Questions(const DnsMessage& reply) {
    std::string text = kQuestionTitle;
    for (const DnsRecord& question : reply.Records(kDnsQuestion)) {
        text += FormatMessage(kQuestionPattern, {question.name, std::string(TypeName(question.type)),
                                                 Number(question.recordClass)});
    }
    return text;
}

std::string Section(std::span<const DnsMessage> messages, int section, const char* title, bool verbose) {
    std::string text = title;
    if (Total(messages, section) == 0) {
        return text + kEmptySection;
    }
    for (const DnsMessage& reply : messages) {
        // Records(): nothing after an unreadable record can be found, so the section's walk ends there.
        for (const DnsRecord& record : reply.Records(section)) {
            // TTL is a signed 32-bit number in RFC 1035 3.2.1.
            text +=
                FormatMessage(kRecordPattern,
                              {record.name, std::string(TypeName(record.type)), Number(record.recordClass),
                               std::int64_t{static_cast<std::int32_t>(record.ttl)}, Number(record.rdlength)});
            if (verbose) {
                text += FormatRecordData(reply, record) + "\r\n";
            }
        }
    }
    return text;
}

}  // namespace

std::string FormatReply(const DnsMessage* reply, bool verbose) {
    return reply == nullptr ? FormatReply(std::span<const DnsMessage>(), verbose)
                            : FormatReply(std::span<const DnsMessage>(reply, 1), verbose);
}

std::string FormatReply(std::span<const DnsMessage> messages, bool verbose) {
    if (messages.empty()) {
        return kNoReply;
    }
    std::string text;
    if (verbose) {
        text += kHeaderTitle + Header(messages) + Questions(messages.front());
    }
    text += Section(messages, kDnsAnswer, "\r\nAnswer Section:\r\n", verbose);
    text += Section(messages, kDnsAuthority, "\r\nAuthority Records Section:\r\n", verbose);
    text += Section(messages, kDnsAdditional, "\r\nAdditional Records Section:\r\n", verbose);
    return text;
}

std::string FormatReply(const CDnsResolver& resolver, bool verbose) {
    return FormatReply(resolver.Replies(), verbose);
}

}  // namespace lp
