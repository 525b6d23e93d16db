// Feeds arbitrary bytes to the DNS reply reader and renderer as if they had come from a server, and
// checks that every name read back packs again to a name that reads as the same text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dns/DnsFormat.h"
#include "dns/DnsMessage.h"
#include "dns/DnsName.h"
#include "dns/DnsRecordData.h"
#include "dns/DnsTypes.h"

namespace {

// The resolver takes no datagram longer than this (RFC 1035 4.2.1).
constexpr std::size_t kMaxReply = 512;
// More entries than this cannot fit such a message.
constexpr unsigned kMaxEntries = 110;

void CheckNameRoundTrip(const std::string& text) {
    const auto wire = lp::PackName(text);
    if (!wire) {
        __builtin_trap();
    }
    std::vector<std::uint8_t> message(lp::kDnsHeaderSize, 0);
    message.insert(message.end(), wire->begin(), wire->end());
    const auto again = lp::ExpandName(message, lp::kDnsHeaderSize);
    if (!again || again->text != text || again->length != wire->size()) {
        __builtin_trap();
    }
}

void ReadEverything(const lp::DnsMessage& message, const lp::DnsRecord& record) {
    if (const auto name = lp::ReadName(message, record)) {
        CheckNameRoundTrip(*name);
    }
    if (const auto soa = lp::ReadSoa(message, record)) {
        CheckNameRoundTrip(soa->primary);
        CheckNameRoundTrip(soa->mailbox);
    }
    if (const auto mx = lp::ReadMx(message, record)) {
        CheckNameRoundTrip(mx->exchange);
    }
    if (const auto minfo = lp::ReadMinfo(message, record)) {
        CheckNameRoundTrip(minfo->responsible);
        CheckNameRoundTrip(minfo->errors);
    }
    (void)lp::ReadTxt(message, record);
    (void)lp::ReadNull(message, record);
    (void)lp::ReadAddress(message, record);
    (void)lp::ReadHinfo(message, record);
    (void)lp::ReadWks(message, record);
    (void)lp::FormatRecordData(message, record);
}

void WalkSections(const lp::DnsMessage& message) {
    for (int section = lp::kDnsQuestion; section <= lp::kDnsAdditional; ++section) {
        for (unsigned i = 0; i < std::min(message.Count(section), kMaxEntries); ++i) {
            const auto record = message.GetRecord(section, i);
            if (!record) {
                break;
            }
            CheckNameRoundTrip(record->name);
            if (section == lp::kDnsQuestion) {
                continue;
            }
            if (record->rdata + record->rdlength > message.Bytes().size()) {
                __builtin_trap();
            }
            ReadEverything(message, *record);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxReply) {
        return 0;
    }
    auto message = lp::DnsMessage::FromBytes(std::vector<std::uint8_t>(data, data + size));
    const std::string brief = lp::FormatReply(message ? &*message : nullptr, false);
    const std::string verbose = lp::FormatReply(message ? &*message : nullptr, true);
    if (!message) {
        if (brief != "Unable to lookup domain" || verbose != brief) {
            __builtin_trap();
        }
        return 0;
    }
    if (brief.rfind("\r\nAnswer Section:\r\n", 0) != 0 || verbose.rfind("DNS Message Header:\r\n", 0) != 0) {
        __builtin_trap();
    }
    WalkSections(*message);
    return 0;
}
